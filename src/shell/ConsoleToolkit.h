// The toolkit of programs without windows: boxes are printed to standard error.
#pragma once

#include "Toolkit.h"

class ConsoleToolkit final : public Toolkit
{
public:
    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons,
                         MsgIcon icon) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    std::optional<QString> fileDialog(const FileDialogRequest &request) override;
    void setWaitCursor(bool) override {}
    void processEvents() override;
    bool openWithDesktop(const QString &path) override;

    // The answer to Yes/No questions (a command-line --force answers Yes).
    void setQuestionAnswer(MsgResult answer) { m_questionAnswer = answer; }

private:
    MsgResult m_questionAnswer = MsgResult::No;
};
