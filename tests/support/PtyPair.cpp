/*
 * Opens the master side of a pseudo-terminal, sets the line raw and keeps the slave's path for the
 * program under test. When the pair cannot be opened or named m_master ends as -1, which write,
 * read and hangUp check before they touch it.
 */
#include "PtyPair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    // Close-on-exec: a program the test starts must not hold the master, or closing it here
    // would no longer hang the line up.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        return;
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        hangUp();
        return;
    }
    // Raw mode turns off echo, line editing and newline translation, which would otherwise change
    // the bytes on their way.
    termios raw{};
    ::tcgetattr(m_master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_master, TCSANOW, &raw);
    m_slave = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    hangUp();
}

void PtyPair::write(const QByteArray &bytes)
{
    if (m_master >= 0)
        (void)!::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray PtyPair::read(int count, int timeoutMs)
{
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (m_master >= 0 && got.size() < count && !deadline.hasExpired()) {
        pollfd pfd{m_master, POLLIN, 0};
        // Waits 10 ms at most, so that the events below get their turn while the line is silent.
        if (::poll(&pfd, 1, 10) > 0 && (pfd.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
        QCoreApplication::processEvents();
    }
    return got;
}

void PtyPair::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    // Keeps the destructor from closing the same descriptor number again after an explicit hangUp.
    m_master = -1;
}
