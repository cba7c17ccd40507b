// The system's serial ports on Qt SerialPort. Reads are polls of the port's queue: what the
// driver holds is moved into Qt's queue first, so a count does not depend on the event loop
// having run, and a hang-up cannot take counted bytes away again.
#include "SerialBackend.h"

#include "Win32Errors.h"
#include "mdlComm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace comm {

namespace {

constexpr qint32 kErrorInvalidFunction = 1;
constexpr qint32 kErrorFileNotFound = 2;
constexpr qint32 kErrorAccessDenied = 5;
constexpr qint32 kErrorGenFailure = 31;
constexpr qint32 kErrorCounterTimeout = 1121;
// What a port takes from the driver ahead of its reader. The driver's own queue holds more when
// the reader falls behind, and a line that floods it then loses bytes there, not memory here.
constexpr qint64 kReadBufferSize = 64 * 1024;

qint32 win32Code(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return 0;
    case QSerialPort::DeviceNotFoundError:
        return kErrorFileNotFound;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return kErrorAccessDenied;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return kErrorGenFailure;
    case QSerialPort::TimeoutError:
        return kErrorCounterTimeout;
    default:
        return kErrorInvalidFunction;
    }
}

// The port's failure as an error code, and its error state cleared for the next call.
qint32 takeError(QSerialPort &serial)
{
    const qint32 code = win32Code(serial.error());
    serial.clearError();
    return code;
}

// A byte's time on the line at 9600 baud: a start bit, eight data bits and a stop bit.
constexpr qint64 kByteTimeNs = 10 * 1000000000LL / 9600;

timespec timespecOf(qint64 ns)
{
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// False when a signal ended the sleep early.
bool sleepNs(qint64 ns)
{
    const timespec span = timespecOf(ns);
    return ::clock_nanosleep(CLOCK_MONOTONIC, 0, &span, nullptr) == 0;
}

bool hungUp(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

QSerialPort::Parity qtParity(Parity parity)
{
    switch (parity) {
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Mark:
        return QSerialPort::MarkParity;
    case Parity::Space:
        return QSerialPort::SpaceParity;
    case Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case StopBits::Two:
        return QSerialPort::TwoStop;
    case StopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

// A lock on the device itself. Qt's lock file goes by the name a port is opened by, so the same
// device under another name (its /dev/serial/by-id link, any symbolic link) would open a second
// time, and a monitor would take the replies of a transfer. flock() holds on the device whatever
// its name, across processes, for as long as the descriptor is open. The descriptor is one of its
// own, taken before the port is opened, so that a device held elsewhere is left alone: its line
// settings are not touched and nothing is purged.
class DeviceLock
{
public:
    explicit DeviceLock(const QString &path)
    {
        // A device that cannot be opened even for this (gone, forbidden, held exclusively) is
        // left to the port's own open, which says why.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            m_heldElsewhere = errno == EWOULDBLOCK;
            release();
        }
    }
    DeviceLock(DeviceLock &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)), m_heldElsewhere(other.m_heldElsewhere)
    {}
    DeviceLock &operator=(DeviceLock &&) = delete;
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;
    ~DeviceLock() { release(); }

    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    bool m_heldElsewhere = false;
};

class QtSerialLine final : public SerialLine
{
public:
    QtSerialLine(std::unique_ptr<QSerialPort> serial, bool hasModemLines, DeviceLock lock)
        : m_serial(std::move(serial)), m_hasModemLines(hasModemLines), m_lock(std::move(lock))
    {}
    // The port closes before its lock goes.
    ~QtSerialLine() override { m_serial->close(); }

    bool hasModemLines() const override { return m_hasModemLines; }
    bool hungUp() override { return comm::hungUp(m_serial->handle()); }

    bool readFailed() override
    {
        return hungUp() || m_serial->error() == QSerialPort::ReadError ||
               m_serial->error() == QSerialPort::ResourceError;
    }

    std::optional<qint64> pending(qint32 &error) override
    {
        if (!pullInput()) {
            const int err = errno;
            // A pseudo-terminal whose far side hung up just has nothing more to deliver.
            if (m_hasModemLines || !hungUp()) {
                error = Win32CodeFromErrno(err);
                return std::nullopt;
            }
        }
        const qint64 waiting = m_serial->bytesAvailable();
        m_serial->clearError();
        return waiting;
    }

    qint64 read(std::span<quint8> buffer) override
    {
        return m_serial->read(reinterpret_cast<char *>(buffer.data()), static_cast<qint64>(buffer.size()));
    }

    Written write(const QByteArray &bytes, int timeoutMs, qint32 &error) override
    {
        if (hungUp() || m_serial->write(bytes) != bytes.size()) {
            error = takeError(*m_serial);
            return Written::NotStarted;
        }
        QElapsedTimer clock;
        clock.start();
        while (m_serial->bytesToWrite() > 0) {
            int wait = -1;
            if (timeoutMs > 0) {
                const qint64 left = timeoutMs - clock.elapsed();
                if (left <= 0)
                    return Written::Done;
                wait = static_cast<int>(left);
            }
            if (!m_serial->waitForBytesWritten(wait)) {
                if (m_serial->error() == QSerialPort::TimeoutError) {
                    m_serial->clearError();
                    return Written::Done;
                }
                error = takeError(*m_serial);
                m_serial->clear(QSerialPort::Output);
                return Written::Failed;
            }
        }
        return Written::Done;
    }

    bool configure(const LineSettings &line, qint32 &error) override
    {
        // A pseudo-terminal whose far side hung up is a line with its cable pulled: there is
        // nothing to configure on it, and that is no failure of the port.
        if (lineIsDown())
            return true;
        const bool applied = m_serial->setBaudRate(line.baudRate) &&
                             m_serial->setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits)) &&
                             m_serial->setParity(qtParity(line.parity)) &&
                             m_serial->setStopBits(qtStopBits(line.stopBits)) &&
                             m_serial->setFlowControl(QSerialPort::NoFlowControl);
        if (!applied)
            error = takeError(*m_serial);
        return applied;
    }

    bool purge(bool input, bool output, qint32 &error) override
    {
        QSerialPort::Directions directions;
        if (input)
            directions |= QSerialPort::Input;
        if (output)
            directions |= QSerialPort::Output;
        if (!directions || lineIsDown())
            return true;
        if (!m_serial->clear(directions)) {
            error = takeError(*m_serial);
            return false;
        }
        return true;
    }

    std::optional<ModemLines> modemLines(qint32 &error) override
    {
        if (!m_hasModemLines) {
            const bool up = !hungUp();
            return ModemLines{up, up, false, false};
        }
        const QSerialPort::PinoutSignals lines = m_serial->pinoutSignals();
        if (m_serial->error() != QSerialPort::NoError) {
            error = takeError(*m_serial);
            return std::nullopt;
        }
        return ModemLines{lines.testFlag(QSerialPort::ClearToSendSignal),
                          lines.testFlag(QSerialPort::DataSetReadySignal),
                          lines.testFlag(QSerialPort::RingIndicatorSignal),
                          lines.testFlag(QSerialPort::DataCarrierDetectSignal)};
    }

    bool setSignal(qint32 function) override
    {
        bool done = false;
        switch (function) {
        case SETRTS:
        case CLRRTS:
            done = m_serial->setRequestToSend(function == SETRTS);
            break;
        case SETDTR:
        case CLRDTR:
            done = m_serial->setDataTerminalReady(function == SETDTR);
            break;
        default:
            break;
        }
        m_serial->clearError();
        return done;
    }

    int descriptor() const override { return m_serial->handle(); }

private:
    bool lineIsDown() { return !m_hasModemLines && hungUp(); }

    // Moves what the driver holds into the port's own queue. False when the driver cannot be
    // asked.
    bool pullInput()
    {
        int waiting = 0;
        if (::ioctl(m_serial->handle(), FIONREAD, &waiting) != 0)
            return false;
        if (waiting > 0)
            m_serial->waitForReadyRead(0);
        return true;
    }

    std::unique_ptr<QSerialPort> m_serial;
    bool m_hasModemLines;
    DeviceLock m_lock;
};

// True when the device number belongs to a terminal driver that a port can be opened on: a
// serial port or a pseudo-terminal's slave side, as /proc/tty/drivers lists them ("usbserial
// /dev/ttyUSB 188 0-511 serial"). The system's own entries (/dev/tty, /dev/console, /dev/ptmx)
// and the masters of pseudo-terminals are no ports. Asking the file system needs no open, so a
// port in use or forbidden to this user is told apart as well. Without the list (no /proc), every
// character device counts as one.
bool isTerminalDevice(dev_t device)
{
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly))
        return true;
    const unsigned int deviceMajor = major(device);
    const unsigned int deviceMinor = minor(device);
    // A few dozen lines; the list is read while nobody waits on a port.
    for (const QByteArray &line : drivers.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray &type = fields.at(fields.size() - 1);
        if (type.startsWith("system") || type == "pty:master")
            continue;
        bool ok = false;
        if (fields.at(fields.size() - 3).toUInt(&ok) != deviceMajor || !ok)
            continue;
        const QList<QByteArray> range = fields.at(fields.size() - 2).split('-');
        bool firstOk = false;
        bool lastOk = false;
        const unsigned int first = range.at(0).toUInt(&firstOk);
        const unsigned int last = range.size() > 1 ? range.at(1).toUInt(&lastOk) : first;
        if (firstOk && (range.size() == 1 || lastOk) && deviceMinor >= first && deviceMinor <= last)
            return true;
    }
    return false;
}

// The names under /dev/serial/by-id, which stay the same whichever socket an adapter is
// plugged into, by the device each points at.
QHash<QString, QString> stableNames()
{
    QHash<QString, QString> names;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty() && !names.contains(target))
            names.insert(target, link.absoluteFilePath());
    }
    return names;
}

class SystemSerialBackend final : public SerialBackend
{
public:
    SystemSerialBackend() { m_clock.start(); }

    bool exists(const QString &path) override { return QFileInfo::exists(path); }

    DeviceKind deviceKind(const QString &path) override
    {
        struct stat status
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return DeviceKind::Missing;
        if (S_ISREG(status.st_mode))
            return DeviceKind::RegularFile;
        if (S_ISDIR(status.st_mode))
            return DeviceKind::Directory;
        if (S_ISFIFO(status.st_mode))
            return DeviceKind::Fifo;
        if (S_ISBLK(status.st_mode))
            return DeviceKind::OtherDevice;
        if (!S_ISCHR(status.st_mode))
            return DeviceKind::Other;
        return isTerminalDevice(status.st_rdev) ? DeviceKind::Serial : DeviceKind::OtherDevice;
    }

    std::unique_ptr<SerialLine> open(const QString &path, qint32 &error) override
    {
        DeviceLock lock(path);
        if (lock.heldElsewhere()) {
            error = kErrorAccessDenied;
            return nullptr;
        }
        auto serial = std::make_unique<QSerialPort>(path);
        serial->setReadBufferSize(kReadBufferSize);
        if (!serial->open(QIODevice::ReadWrite)) {
            error = takeError(*serial);
            return nullptr;
        }
        serial->pinoutSignals();
        const bool hasModemLines = serial->error() != QSerialPort::UnsupportedOperationError;
        serial->clearError();
        return std::make_unique<QtSerialLine>(std::move(serial), hasModemLines, std::move(lock));
    }

    void waitForInput(std::span<SerialLine *const> lines, int ms) override
    {
        std::vector<pollfd> fds;
        for (SerialLine *line : lines) {
            if (line && line->descriptor() >= 0)
                fds.push_back(pollfd{line->descriptor(), POLLIN, 0});
        }
        QElapsedTimer clock;
        clock.start();
        // A descriptor that is hung up would end every wait at once, so after a wait that only
        // hang-ups ended, the rest wait on without them.
        while (!fds.empty()) {
            const int left = ms - static_cast<int>(clock.elapsed());
            if (::poll(fds.data(), fds.size(), qMax(left, 0)) <= 0 || left <= 0)
                return;
            bool input = false;
            std::vector<pollfd> live;
            for (const pollfd &fd : fds) {
                if (fd.revents & POLLIN)
                    input = true;
                if (!(fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
                    live.push_back(pollfd{fd.fd, POLLIN, 0});
            }
            if (input)
                return;
            fds = std::move(live);
        }
        const int left = ms - static_cast<int>(clock.elapsed());
        if (left > 0)
            ::usleep(static_cast<useconds_t>(left) * 1000);
    }

    void waitForBytes(SerialLine &line, qint64 count, qint64 deadlineMs) override
    {
        // poll() wakes for every byte that comes, since each look at the line takes what the
        // driver holds; and the tty's own minimum count (VMIN) is part of the line's settings,
        // which a USB adapter may take as a new configuration. So once a reply is coming, the
        // wait sleeps for the time its rest needs on the line, then looks; poll() is left for
        // the start of a reply and for a line that has stopped, where it sleeps until input.
        // Every sleep ends on a signal (EINTR), so a cancel is taken at once.
        const qint64 deadlineNs = deadlineMs * 1000000;
        qint64 seen = 0;
        for (;;) {
            qint32 error = 0;
            const std::optional<qint64> waiting = line.pending(error);
            if (waiting && *waiting >= count)
                return;
            const qint64 leftNs = deadlineNs - m_clock.nsecsElapsed();
            if (leftNs <= 0)
                return;
            const int fd = line.descriptor();
            if (!waiting || fd < 0 || line.hungUp()) {
                sleepNs(leftNs);
                return;
            }
            const bool coming = *waiting > seen;
            seen = *waiting;
            if (coming && count - *waiting > 1) {
                if (!sleepNs(qMin(leftNs, (count - *waiting) * kByteTimeNs)))
                    return;
                continue;
            }
            pollfd pfd{fd, POLLIN, 0};
            const timespec timeout = timespecOf(leftNs);
            const int ready = ::ppoll(&pfd, 1, &timeout, nullptr);
            if (ready < 0)
                return;
            // A hang-up is seen again at the top, and waits out the deadline there.
        }
    }

    qint64 clockMs() override { return m_clock.elapsed(); }

    QList<SerialDeviceInfo> devices() override
    {
        const QHash<QString, QString> stable = stableNames();
        QList<SerialDeviceInfo> list;
        for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
            SerialDeviceInfo info;
            info.path = port.systemLocation();
            info.stablePath = stable.value(QFileInfo(info.path).canonicalFilePath());
            info.description = port.description();
            info.manufacturer = port.manufacturer();
            info.serialNumber = port.serialNumber();
            if (port.hasVendorIdentifier())
                info.vendorId = port.vendorIdentifier();
            if (port.hasProductIdentifier())
                info.productId = port.productIdentifier();
            list.append(info);
        }
        std::sort(list.begin(), list.end(),
                  [](const SerialDeviceInfo &a, const SerialDeviceInfo &b) { return a.path < b.path; });
        return list;
    }

    // Qt reports a port locked by another program with the same error as a device this user
    // may not open; only the device file's own rights tell the two apart.
    std::optional<AccessDenial> accessDenial(const QString &path) override
    {
        const QByteArray native = QFile::encodeName(path);
        struct stat status
        {
        };
        if (::stat(native.constData(), &status) != 0)
            return std::nullopt;
        // The effective ids decide an open, not the real ones access(2) would use.
        if (::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES)
            return std::nullopt;
        AccessDenial denial;
        // Only a device its group may read and write is opened by joining the group.
        if ((status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
            const group *owner = ::getgrgid(status.st_gid);
            denial.group = owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(status.st_gid);
        } else {
            const passwd *owner = ::getpwuid(status.st_uid);
            denial.owner = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(status.st_uid);
        }
        return denial;
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

SerialBackend &systemSerialBackend()
{
    static SystemSerialBackend system;
    return system;
}

} // namespace comm
