#include "CliToolkit.h"

#include "Console.h"

MsgResult CliToolkit::messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    console::endProgress();
    return m_console.messageBox(text, title, buttons, icon);
}

QString CliToolkit::inputBox(const QString &prompt, const QString &title)
{
    return m_console.inputBox(prompt, title);
}

std::optional<QString> CliToolkit::fileDialog(const FileDialogRequest &request)
{
    return m_console.fileDialog(request);
}

void CliToolkit::setWaitCursor(bool on)
{
    m_console.setWaitCursor(on);
}

void CliToolkit::processEvents()
{
    m_console.processEvents();
}

bool CliToolkit::openWithDesktop(const QString &path)
{
    return m_console.openWithDesktop(path);
}
