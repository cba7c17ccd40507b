// The system's side of InterruptWatcher, one class per system with the same two members.
#pragma once

#include "InterruptWatcher.h"

class InterruptWatcher::Platform
{
public:
    // Starts the watch; ignoreBrokenPipe: a write into a pipe whose reader has gone only fails.
    Platform(InterruptWatcher &watcher, bool ignoreBrokenPipe);
    // Ends it and puts the previous handling back.
    ~Platform();
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;

    static void interrupt(InterruptWatcher &watcher) { watcher.interrupt(); }

private:
    struct State;
    std::unique_ptr<State> m_state;
};
