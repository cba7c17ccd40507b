// The one seam between the program and the windowing toolkit for everything modal or slow:
// message boxes, the input box, file dialogs, the wait pointer, processing pending events and
// handing a file to the desktop. The windows install the Qt implementation; tests install
// ScriptedToolkit and answer from a script.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Question, Exclamation };
enum class MsgResult { Ok, Yes, No, Cancel };

struct FileDialogRequest
{
    bool save = false;
    QString title;
    QString filter;           // "設定ファイル (*.INI)": a description and a pattern
    QString defaultExtension; // added when the typed name has none ("INI")
    QString fileName;         // proposed name or path
    QString folder;           // folder shown first; "" for the toolkit's choice
};

class Toolkit
{
public:
    virtual ~Toolkit() = default;

    // Modal to the program; returns the button pressed. The text may hold CR LF.
    virtual MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                 MsgIcon icon) = 0;
    // The typed text; "" when the user cancels.
    virtual QString inputBox(const QString &prompt, const QString &title) = 0;
    // The chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> fileDialog(const FileDialogRequest &request) = 0;
    virtual void setWaitCursor(bool on) = 0;
    // Runs the handlers of pending clicks, timers and closings; may be called from inside them.
    virtual void processEvents() = 0;
    // Opens a file with the desktop's default application. False when nothing could open it.
    virtual bool openWithDesktop(const QString &path) = 0;
    // The part of the screen holding the point that a window may take (the screen without its
    // panels), in the toolkit's logical pixels, so scaled screens are smaller. Empty when no
    // screen is known: a window then keeps its designed size.
    virtual QRect availableScreenArea(const QPoint &near)
    {
        (void)near;
        return {};
    }
};

// The toolkit in use. Before one is installed, a console toolkit answers: boxes go to standard
// error and take their default button, dialogs are cancelled.
Toolkit &toolkit();
// Installs a toolkit (not owned); nullptr returns to the console toolkit.
void setToolkit(Toolkit *toolkit);

// Shorthand for toolkit().messageBox.
MsgResult MsgBox(const QString &text, const QString &title, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None);

// Keeps the wait pointer on for a scope.
class WaitCursor
{
public:
    WaitCursor() { toolkit().setWaitCursor(true); }
    ~WaitCursor() { toolkit().setWaitCursor(false); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
