// Ctrl+C (SIGINT) and SIGTERM as a call on the event loop. The signal handler only writes a byte
// into a pipe; a socket notifier on the other end runs the callback the next time events are
// processed, which every wait of a transfer does. A second signal ends the program the usual way.
#pragma once

#include <QObject>

#include <functional>
#include <signal.h>

class QSocketNotifier;

class InterruptWatcher final : public QObject
{
    Q_OBJECT

public:
    // Only one watcher may exist at a time.
    explicit InterruptWatcher(std::function<void()> onInterrupt, QObject *parent = nullptr);
    // Puts the previous signal handlers back.
    ~InterruptWatcher() override;
    Q_DISABLE_COPY_MOVE(InterruptWatcher)

    bool interrupted() const { return m_interrupted; }

private:
    void readPipe();

    std::function<void()> m_onInterrupt;
    QSocketNotifier *m_notifier = nullptr;
    int m_readEnd = -1;
    bool m_interrupted = false;
    struct sigaction m_previousInt
    {
    };
    struct sigaction m_previousTerm
    {
    };
};
