// What the transfer engine needs of the window (or console) that runs it: the bottom message,
// the progress, the line indicator and a way to ask it to close. Message boxes go through the
// toolkit seam, the step lines through the diagnostics functions.
#pragma once

#include <QString>

enum class LinkColour
{
    Black,
    Red,
    Green
};

class TransferFrontEnd
{
public:
    virtual ~TransferFrontEnd() = default;

    // Replaces the bottom message; an empty text clears it.
    virtual void showBottomMessage(const QString &text, LinkColour colour) = 0;
    // Shows the progress panel with the bar at the given percentage (0 when it first appears).
    virtual void showProgress(int percent) = 0;
    // Fills the CTS indicator.
    virtual void setCtsIndicator(LinkColour colour) = 0;
    // The transfer cannot go on and the window should close (the fixed port could not be
    // opened). Called from inside the transfer; the transfer returns right after it.
    virtual void requestClose() = 0;
    // Called after every tick of the line watch, once the CTS state is up to date.
    virtual void lineWatched() {}
};
