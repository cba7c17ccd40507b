#include "InterruptWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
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

InterruptWatcher::InterruptWatcher(std::function<void()> onInterrupt, BrokenPipe brokenPipe, QObject *parent)
    : QObject(parent), m_onInterrupt(std::move(onInterrupt))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = fds[0];
    g_writeEnd = fds[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptWatcher::readPipe);

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes of the console and the port start again rather than fail;
    // the waits themselves poll with a short timeout, so the callback still comes at once.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_previousInt);
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    ::sigaction(SIGHUP, &action, &m_previousHup);

    if (brokenPipe == BrokenPipe::Ignored) {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &m_previousPipe);
        m_pipeIgnored = true;
    }
}

InterruptWatcher::~InterruptWatcher()
{
    if (m_readEnd < 0)
        return;
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGHUP, &m_previousHup, nullptr);
    if (m_pipeIgnored)
        ::sigaction(SIGPIPE, &m_previousPipe, nullptr);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    delete m_notifier;
    ::close(writeEnd);
    ::close(m_readEnd);
}

void InterruptWatcher::readPipe()
{
    char buffer[16];
    while (::read(m_readEnd, buffer, sizeof buffer) > 0) {
    }
    if (m_interrupted)
        return;
    m_interrupted = true;
    if (m_onInterrupt)
        m_onInterrupt();
}
