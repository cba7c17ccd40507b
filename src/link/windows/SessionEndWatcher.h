// The end of the window program's session (SIGTERM, a hang-up of the session or terminal, Ctrl+C
// in the terminal it was started from) handled as the user's cancel: every open transfer wizard
// is closed, so that a running transfer takes its cancel path (its port closed, the log and the
// user told what the device now holds), and the program is ended only once no transfer runs.
#pragma once

#include "InterruptWatcher.h"

#include <QObject>
#include <QTimer>

#include <functional>

class SessionEndWatcher final : public QObject
{
    Q_OBJECT

public:
    // endProgram ends the program (the event loop's exit); it is called once.
    explicit SessionEndWatcher(std::function<void()> endProgram, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SessionEndWatcher)

private:
    void sessionEnds();
    void endOnceNoTransferRuns();

    std::function<void()> m_endProgram;
    InterruptWatcher m_signals;
    QTimer m_wait;
};
