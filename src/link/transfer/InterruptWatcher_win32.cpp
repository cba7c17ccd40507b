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

// Set while no watch is in place: the end of the cancel path.
HANDLE watchEnded()
{
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return event;
}

// After the console window closes, or the user logs off, or the system shuts down, the system ends
// the process as soon as the handler returns (for a closing console, five seconds after the event
// at the latest). So the handler waits until the program has taken its cancel path and ended the
// watch, within that time.
constexpr DWORD kGraceMs = 4500;

bool endsTheProcess(DWORD event)
{
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI onControlEvent(DWORD event)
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
    if (endsTheProcess(event))
        ::WaitForSingleObject(watchEnded(), kGraceMs);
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
    ::ResetEvent(watchEnded());
    g_watcher.store(&watcher);
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

InterruptWatcher::Platform::~Platform()
{
    ::SetConsoleCtrlHandler(onControlEvent, FALSE);
    g_watcher.store(nullptr);
    ::SetEvent(watchEnded());
}
