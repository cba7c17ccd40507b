// The toolkit seam of cv7f-tool: the console toolkit (message boxes on standard error, questions
// answered with their default), which first ends an open progress line so that a box never
// lands in the middle of it.
#pragma once

#include "ConsoleToolkit.h"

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

private:
    ConsoleToolkit m_console;
};
