// The interrupts on Windows: the console's control events (Ctrl+C, Ctrl+Break, the console
// window closed, the user logging off, the system shutting down). The system calls the handler on
// a thread of its own; the handler hands the interrupt to the watcher's event loop. A broken pipe
// only fails the write on Windows, whatever the watcher is asked.
#include "InterruptWatcherPlatform.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>

#include <windows.h>

namespace {

std::atomic<InterruptWatcher *> g_watcher{nullptr};

BOOL WINAPI onControlEvent(DWORD)
{
    InterruptWatcher *watcher = g_watcher.load();
    if (!watcher)
        return FALSE;
    QMetaObject::invokeMethod(
        watcher, [target = QPointer<InterruptWatcher>(watcher)] {
            if (target)
                InterruptWatcher::Platform::interrupt(*target);
        },
        Qt::QueuedConnection);
    // Taken: the program ends through its cancel path.
    return TRUE;
}

} // namespace

struct InterruptWatcher::Platform::State
{
};

InterruptWatcher::Platform::Platform(InterruptWatcher &watcher, bool)
    : m_state(std::make_unique<State>())
{
    g_watcher.store(&watcher);
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

InterruptWatcher::Platform::~Platform()
{
    ::SetConsoleCtrlHandler(onControlEvent, FALSE);
    g_watcher.store(nullptr);
}
