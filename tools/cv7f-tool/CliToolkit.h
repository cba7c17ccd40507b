// The toolkit seam of cv7f-tool: message boxes on standard error as "title: text", questions
// answered with their default. A box passes above an open progress line; its text is worded for
// a console (there is no button to click), and the remedy for a port this user may not open,
// which the port error and the transfer's own message both carry, is said once.
#pragma once

#include "ConsoleToolkit.h"

#include <QStringList>

class CliToolkit final : public Toolkit
{
public:
    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons,
                         MsgIcon icon) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    std::optional<QString> fileDialog(const FileDialogRequest &request) override;
    void setWaitCursor(bool on) override;
    void processEvents() override;
    bool openWithDesktop(const QString &path) override;

    // The text of a box shared with the windows as the console says it: the lines that ask to
    // click a button rephrased or left out.
    static QString consoleWording(const QString &text);

private:
    ConsoleToolkit m_console;
    QStringList m_remediesSaid;
};
