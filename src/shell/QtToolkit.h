// The toolkit of the windows: Qt message boxes, input box, file dialogs and the wait pointer.
#pragma once

#include "Toolkit.h"

class QtToolkit final : public Toolkit
{
public:
    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons,
                         MsgIcon icon) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    std::optional<QString> fileDialog(const FileDialogRequest &request) override;
    void setWaitCursor(bool on) override;
    void processEvents() override;
    bool openWithDesktop(const QString &path) override;
    QRect availableScreenArea(const QPoint &near) override;

private:
    int m_waitDepth = 0;
};
