#include "PtyLine.h"

#include <sys/timerfd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Without any slave descriptor the master reports POLLHUP (after the slave has been open once).
bool masterHungUp(int master)
{
    pollfd p{master, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

} // namespace

PtyLine::PtyLine(QString linkPath, bool paced, QObject *parent)
    : QObject(parent), m_link(std::move(linkPath)), m_paced(paced)
{
    m_clock.start();
    m_paceFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_paceFd >= 0) {
        m_paceNotifier = new QSocketNotifier(m_paceFd, QSocketNotifier::Read, this);
        connect(m_paceNotifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            if (::read(m_paceFd, &expirations, sizeof expirations) > 0)
                pump();
        });
    }
    m_peerPoll.setInterval(20);
    connect(&m_peerPoll, &QTimer::timeout, this, [this] { refreshPeer(false); });
}

PtyLine::~PtyLine()
{
    close();
    delete m_paceNotifier;
    if (m_paceFd >= 0)
        ::close(m_paceFd);
}

void PtyLine::startPace(qint64 ns)
{
    // A zero time would disarm the timer: the byte that is due now goes at the next turn.
    const qint64 at = std::max<qint64>(ns, 1);
    const itimerspec when{{0, 0}, {static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)}};
    if (m_paceFd >= 0)
        ::timerfd_settime(m_paceFd, 0, &when, nullptr);
}

void PtyLine::stopPace()
{
    const itimerspec never{};
    if (m_paceFd >= 0)
        ::timerfd_settime(m_paceFd, 0, &never, nullptr);
}

QString PtyLine::open()
{
    if (isUp())
        return {};
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return errnoText("posix_openpt");
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        const QString error = errnoText("grantpt/unlockpt/ptsname");
        ::close(master);
        return error;
    }

    // Settings on the master apply to the line itself: raw bytes both ways, no echo.
    termios tio{};
    ::tcgetattr(master, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(master, TCSANOW, &tio);

    // Open and close the slave once: from then on the master reports a hang-up for as long as
    // nobody holds the port, which is how the tool's opens and closes are noticed.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const QString error = errnoText("open slave");
        ::close(master);
        return error;
    }
    ::close(slave);

    m_master = master;
    m_slave = QString::fromLocal8Bit(name);
    m_peerOpen = false;
    m_slaveOpens = 0;

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLine::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLine::writeMaster);

    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0 && ::inotify_add_watch(m_inotify, name, IN_OPEN | IN_CLOSE) >= 0) {
        m_inotifyNotifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_inotifyNotifier, &QSocketNotifier::activated, this, &PtyLine::readInotify);
    } else {
        if (m_inotify >= 0)
            ::close(m_inotify);
        m_inotify = -1;
        m_peerPoll.start();
    }

    const QString linkError = publishLink();
    if (!linkError.isEmpty()) {
        close();
        return linkError;
    }
    return {};
}

void PtyLine::close()
{
    if (!isUp())
        return;
    stopPace();
    m_peerPoll.stop();
    m_pacer.clear();
    m_unwritten.clear();
    // Hang-ups are often decided inside a notifier's own signal: let it finish before it goes.
    for (QSocketNotifier *n : {m_readNotifier, m_writeNotifier, m_inotifyNotifier}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    m_readNotifier = m_writeNotifier = m_inotifyNotifier = nullptr;
    if (m_inotify >= 0)
        ::close(m_inotify);
    m_inotify = -1;
    // The link goes first: a dangling link could later name someone else's terminal.
    removeLink();
    ::close(m_master);
    m_master = -1;
    if (m_peerOpen) {
        m_peerOpen = false;
        emit peerClosed();
    }
}

QString PtyLine::publishLink()
{
    if (m_link.isEmpty())
        return {};
    const QFileInfo info(m_link);
    if (info.exists() && !info.isSymLink())
        return QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(m_link);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(m_link);
    // Replace the link in one step so the tool never finds the path missing while it moves.
    const QByteArray target = QFile::encodeName(m_slave);
    const QByteArray link = QFile::encodeName(m_link);
    const QByteArray temp = link + ".new" + QByteArray::number(::getpid());
    ::unlink(temp.constData());
    if (::symlink(target.constData(), temp.constData()) != 0)
        return errnoText("symlink");
    if (::rename(temp.constData(), link.constData()) != 0) {
        const QString error = errnoText("rename link");
        ::unlink(temp.constData());
        return error;
    }
    return {};
}

void PtyLine::removeLink()
{
    if (m_link.isEmpty())
        return;
    // Leave alone a link that someone has since pointed elsewhere.
    if (QFileInfo(m_link).isSymLink() && QFile::symLinkTarget(m_link) == m_slave)
        QFile::remove(m_link);
}

bool PtyLine::isPeerOpen()
{
    refreshPeer(false);
    return m_peerOpen;
}

void PtyLine::refreshPeer(bool openedNow)
{
    if (!isUp())
        return;
    const bool open = !masterHungUp(m_master);
    if (open && openedNow && m_peerOpen) {
        // Opened once more while already open: the tool came back before its close was seen.
        emit peerOpened();
        return;
    }
    setPeerOpen(open);
}

void PtyLine::setPeerOpen(bool open)
{
    if (open == m_peerOpen)
        return;
    m_peerOpen = open;
    // A hung-up master is always readable; listening to it then would spin.
    m_readNotifier->setEnabled(open);
    if (open) {
        if (!m_unwritten.isEmpty())
            m_writeNotifier->setEnabled(true);
        emit peerOpened();
    } else {
        m_writeNotifier->setEnabled(false);
        stopPace();
        m_pacer.clear();
        m_unwritten.clear();
        emit peerClosed();
    }
}

void PtyLine::readInotify()
{
    // A program opens the port once or more (the tool takes a lock on a descriptor of its own
    // before the port's); only the first open after every earlier one has closed is a program
    // coming to the line. Counting opens and closes in order tells that apart from a second
    // descriptor of the same program, however late the events are read.
    alignas(inotify_event) char buffer[4096];
    bool opened = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: the count starts again from what the line shows.
                m_slaveOpens = masterHungUp(m_master) ? 0 : 1;
                opened = true;
            } else if (event->mask & IN_OPEN) {
                if (m_slaveOpens++ == 0)
                    opened = true;
            } else if (event->mask & IN_CLOSE) {
                m_slaveOpens = qMax(0, m_slaveOpens - 1);
            }
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    refreshPeer(opened);
}

void PtyLine::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            emit received(QByteArray(buffer, n));
            if (!isUp() || !m_peerOpen)
                return; // the device hung up on what it received
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // EIO: the last slave descriptor is gone.
        setPeerOpen(false);
        return;
    }
}

bool PtyLine::send(QByteArrayView bytes)
{
    if (!isPeerOpen())
        return false;
    if (m_paced) {
        m_pacer.enqueue(bytes, m_clock.nsecsElapsed());
        pump();
    } else {
        m_unwritten.append(bytes.data(), bytes.size());
        writeMaster();
    }
    return true;
}

void PtyLine::pump()
{
    if (!isUp())
        return;
    const qint64 now = m_clock.nsecsElapsed();
    const QByteArray due = m_pacer.takeDue(now);
    if (!due.isEmpty()) {
        m_unwritten += due;
        writeMaster();
    }
    if (const auto next = m_pacer.nextDueNs()) {
        const qint64 waitNs = std::max<qint64>(0, *next - now);
        startPace(waitNs);
    }
}

void PtyLine::writeMaster()
{
    while (isUp() && !m_unwritten.isEmpty()) {
        const ssize_t n = ::write(m_master, m_unwritten.constData(), size_t(m_unwritten.size()));
        if (n > 0) {
            m_unwritten.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The tool is not reading: wait until the pseudo-terminal takes more.
            m_writeNotifier->setEnabled(true);
            return;
        }
        m_unwritten.clear();
        break;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

} // namespace sim
