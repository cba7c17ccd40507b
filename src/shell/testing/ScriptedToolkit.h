// A toolkit for tests: records every box, prompt and dialog, and answers from a script.
// Constructing one installs it; destroying it puts back the toolkit that was there before.
#pragma once

#include "Toolkit.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

struct ShownBox
{
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

class ScriptedToolkit final : public Toolkit
{
public:
    ScriptedToolkit();
    ~ScriptedToolkit() override;
    ScriptedToolkit(const ScriptedToolkit &) = delete;
    ScriptedToolkit &operator=(const ScriptedToolkit &) = delete;

    // Answers for the next boxes, in order. Without one, a box takes its first button
    // (OK or Yes), as Enter would.
    void answerNext(MsgResult answer) { m_answers.enqueue(answer); }
    // Answers for the next input boxes ("" = cancelled) and file dialogs (nullopt = cancelled).
    void answerNextInput(const QString &text) { m_inputs.enqueue(text); }
    void answerNextFile(const std::optional<QString> &path) { m_files.enqueue(path); }

    // Called when a box is shown, before it is answered; a test can act here as the user
    // would while the box is up.
    std::function<void(const ShownBox &)> onMessageBox;

    const QList<ShownBox> &boxes() const { return m_boxes; }
    QStringList boxTexts() const;
    const QList<FileDialogRequest> &fileRequests() const { return m_fileRequests; }
    const QStringList &inputPrompts() const { return m_inputPrompts; }
    const QStringList &openedFiles() const { return m_openedFiles; }
    bool waitCursorOn() const { return m_waitDepth > 0; }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    void clear();

    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons,
                         MsgIcon icon) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    std::optional<QString> fileDialog(const FileDialogRequest &request) override;
    void setWaitCursor(bool on) override;
    void processEvents() override;
    bool openWithDesktop(const QString &path) override;
    // The screen the windows are placed on; empty (no screen known) until a test sets one.
    QRect availableScreenArea(const QPoint &near) override;
    void setAvailableScreenArea(const QRect &area) { m_screenArea = area; }

private:
    Toolkit *m_previous = nullptr;
    QQueue<MsgResult> m_answers;
    QQueue<QString> m_inputs;
    QQueue<std::optional<QString>> m_files;
    QList<ShownBox> m_boxes;
    QList<FileDialogRequest> m_fileRequests;
    QStringList m_inputPrompts;
    QStringList m_openedFiles;
    int m_waitDepth = 0;
    QRect m_screenArea;
};
