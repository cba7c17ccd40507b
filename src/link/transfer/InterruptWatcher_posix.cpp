// The interrupts on Linux: SIGINT, SIGTERM and SIGHUP. The signal handler only writes a byte
// into a pipe; a socket notifier on the other end tells the watcher on its event loop.
#include "InterruptWatcherPlatform.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The write end of the pipe; the handler may touch nothing else.
volatile sig_atomic_t g_writeEnd = -1;

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    if (g_writeEnd >= 0) {
        // Nothing can be done about a full pipe: a byte is already waiting in it.
        const ssize_t written = ::write(g_writeEnd, &byte, 1);
        (void)written;
    }
    errno = saved;
}

} // namespace

struct InterruptWatcher::Platform::State
{
    QSocketNotifier *notifier = nullptr;
    int readEnd = -1;
    bool pipeIgnored = false;
    struct sigaction previousInt
    {
    };
    struct sigaction previousTerm
    {
    };
    struct sigaction previousHup
    {
    };
    struct sigaction previousPipe
    {
    };
};

InterruptWatcher::Platform::Platform(InterruptWatcher &watcher, bool ignoreBrokenPipe)
    : m_state(std::make_unique<State>())
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_state->readEnd = fds[0];
    g_writeEnd = fds[1];
    m_state->notifier = new QSocketNotifier(m_state->readEnd, QSocketNotifier::Read);
    const int readEnd = m_state->readEnd;
    QObject::connect(m_state->notifier, &QSocketNotifier::activated, &watcher, [readEnd, &watcher] {
        char buffer[16];
        while (::read(readEnd, buffer, sizeof buffer) > 0) {
        }
        Platform::interrupt(watcher);
    });

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes of the console and the port start again rather than fail;
    // the waits themselves poll with a short timeout, so the callback still comes at once.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_state->previousInt);
    ::sigaction(SIGTERM, &action, &m_state->previousTerm);
    ::sigaction(SIGHUP, &action, &m_state->previousHup);

    if (ignoreBrokenPipe) {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &m_state->previousPipe);
        m_state->pipeIgnored = true;
    }
}

InterruptWatcher::Platform::~Platform()
{
    if (m_state->readEnd < 0)
        return;
    ::sigaction(SIGINT, &m_state->previousInt, nullptr);
    ::sigaction(SIGTERM, &m_state->previousTerm, nullptr);
    ::sigaction(SIGHUP, &m_state->previousHup, nullptr);
    if (m_state->pipeIgnored)
        ::sigaction(SIGPIPE, &m_state->previousPipe, nullptr);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    delete m_state->notifier;
    ::close(writeEnd);
    ::close(m_state->readEnd);
}
