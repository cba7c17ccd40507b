// Ctrl+C, SIGTERM and a hang-up of the terminal or session as a call on the event loop, so that a
// device transfer ends through its cancel path instead of dying half-way. How the system tells
// (signals on Linux, the console's control events on Windows) is the platform part's
// (InterruptWatcher_posix.cpp, InterruptWatcher_win32.cpp); the callback runs on the event loop
// the next time events are processed, which every wait of a transfer does. The watch stays in
// place while the watcher lives: a closing terminal tells more than once, and the second time must
// not end the program in the middle of its cancel.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class InterruptWatcher final : public QObject
{
    Q_OBJECT

public:
    // What a write into a pipe whose reader has gone does while the watcher lives.
    enum class BrokenPipe
    {
        // Ends the program, as it does by default: a command that only prints stops printing.
        EndsProgram,
        // Only fails the write: a transfer goes on and says what became of the device.
        Ignored
    };

    // Only one watcher may exist at a time. The callback runs once, for the first interrupt.
    explicit InterruptWatcher(std::function<void()> onInterrupt,
                              BrokenPipe brokenPipe = BrokenPipe::EndsProgram, QObject *parent = nullptr);
    // Puts the previous handling back.
    ~InterruptWatcher() override;
    Q_DISABLE_COPY_MOVE(InterruptWatcher)

    bool interrupted() const { return m_interrupted; }

    // The system's side of the watch; it calls interrupt() on the watcher's thread.
    class Platform;

private:
    friend class Platform;
    void interrupt();

    std::function<void()> m_onInterrupt;
    std::unique_ptr<Platform> m_platform;
    bool m_interrupted = false;
};
