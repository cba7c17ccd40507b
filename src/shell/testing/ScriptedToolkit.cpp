/*
 * Replaces the program's toolkit for as long as an instance lives, recording requests and
 * answering them from queues filled beforehand. Nested instances must be destroyed in reverse
 * order, since each puts back the toolkit it found.
 */
#include "ScriptedToolkit.h"

#include <QCoreApplication>

ScriptedToolkit::ScriptedToolkit() : m_previous(&toolkit())
{
    setToolkit(this);
}

ScriptedToolkit::~ScriptedToolkit()
{
    setToolkit(m_previous);
}

QStringList ScriptedToolkit::boxTexts() const
{
    QStringList texts;
    for (const ShownBox &box : m_boxes)
        texts << box.text;
    return texts;
}

// Leaves the wait depth, the message box callback and the screen area as they are.
void ScriptedToolkit::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_boxes.clear();
    m_fileRequests.clear();
    m_inputPrompts.clear();
    m_openedFiles.clear();
}

MsgResult ScriptedToolkit::messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                      MsgIcon icon)
{
    const ShownBox box{text, title, buttons, icon};
    m_boxes.append(box);
    // Runs before the queue is read, so an answer queued by the callback still serves this box.
    if (onMessageBox)
        onMessageBox(box);
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
}

QString ScriptedToolkit::inputBox(const QString &prompt, const QString &)
{
    m_inputPrompts.append(prompt);
    return m_inputs.isEmpty() ? QString() : m_inputs.dequeue();
}

std::optional<QString> ScriptedToolkit::fileDialog(const FileDialogRequest &request)
{
    m_fileRequests.append(request);
    // An empty queue counts as a cancel, as does a queued nullopt.
    return m_files.isEmpty() ? std::nullopt : m_files.dequeue();
}

void ScriptedToolkit::setWaitCursor(bool on)
{
    m_waitDepth += on ? 1 : -1;
    // An unmatched "off" stays at 0, so the next "on" still counts as 1.
    if (m_waitDepth < 0)
        m_waitDepth = 0;
}

void ScriptedToolkit::processEvents()
{
    QCoreApplication::processEvents();
}

bool ScriptedToolkit::openWithDesktop(const QString &path)
{
    m_openedFiles.append(path);
    return true;
}

QRect ScriptedToolkit::availableScreenArea(const QPoint &near)
{
    (void)near;
    return m_screenArea;
}
