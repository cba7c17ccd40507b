// Ctrl+C (SIGINT), SIGTERM and a hang-up of the terminal or session (SIGHUP) as a call on the
// event loop, so that a device transfer ends through its cancel path instead of dying half-way.
// The signal handler only writes a byte into a pipe; a socket notifier on the other end runs the
// callback the next time events are processed, which every wait of a transfer does. The handlers
// stay in place while the watcher lives: a closing terminal sends SIGHUP more than once (from the
// kernel and again from the shell), and the second one must not end the program in the middle of
// its cancel.
#pragma once

#include <QObject>

#include <functional>
#include <signal.h>

class QSocketNotifier;

class InterruptWatcher final : public QObject
{
    Q_OBJECT

public:
    // What a write into a pipe whose reader has gone (SIGPIPE) does while the watcher lives.
    enum class BrokenPipe
    {
        // Ends the program, as it does by default: a command that only prints stops printing.
        EndsProgram,
        // Only fails the write: a transfer goes on and says what became of the device.
        Ignored
    };

    // Only one watcher may exist at a time. The callback runs once, for the first signal.
    explicit InterruptWatcher(std::function<void()> onInterrupt,
                              BrokenPipe brokenPipe = BrokenPipe::EndsProgram, QObject *parent = nullptr);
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
    bool m_pipeIgnored = false;
    struct sigaction m_previousInt
    {
    };
    struct sigaction m_previousTerm
    {
    };
    struct sigaction m_previousHup
    {
    };
    struct sigaction m_previousPipe
    {
    };
};
