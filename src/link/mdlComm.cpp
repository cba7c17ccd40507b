// Serial ports on Qt SerialPort. Windows' overlapped reads become polls of the port's queue that
// let the user interface run between polls; its last-error codes are emulated so that every
// report reads as it always has.
#include "mdlComm.h"

#include "Globals.h"
#include "Preferences.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "Win32Errors.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Windows' own numbers for these errors, since the last error and the reports built on it speak in
// them.
constexpr qint32 kErrorInvalidFunction = 1;
constexpr qint32 kErrorFileNotFound = 2;
constexpr qint32 kErrorAccessDenied = 5;
constexpr qint32 kErrorInvalidHandle = 6;
constexpr qint32 kErrorGenFailure = 31;
constexpr qint32 kErrorInvalidParameter = 87;
constexpr qint32 kErrorCounterTimeout = 1121;

// What a port needs besides its handle: the open device, which this table owns, and the time-outs,
// which the send and receive loops apply themselves.
struct Port
{
    std::unique_ptr<QSerialPort> serial;
    // A pseudo-terminal has no modem lines; its line counts as up while its far side is open.
    bool hasModemLines = true;
    // 0 means no limit: G_RcvMsgByte() then waits until the bytes are there, the line fails or the
    // port is closed.
    quint32 readTimeoutMs = 0;
    quint32 writeTimeoutMs = 0;
};

// Indexed by the port number itself, hence the extra element. 0 means never opened, -1 closed or
// not opened successfully, and another value is the handle of an open port. G_CommClose() answers
// differently for 0 and -1, so the two must stay distinct.
std::array<qint32, comm::kLastPort + 1> g_handles{};
std::array<Port, comm::kLastPort + 1> g_ports;
// Each successful open takes a new number, which is how G_RcvMsgByte() tells a port that was
// closed and opened again from the one it began with.
qint32 g_nextHandle = 0x100;

// isOpen() indexes the tables without a check, so the range has to be tested here first.
bool validPort(qint16 port)
{
    return port >= comm::kFirstPort && port <= comm::kLastPort;
}

bool isOpen(qint16 port)
{
    return g_handles[port] != 0 && g_handles[port] != -1 && g_ports[port].serial;
}

// Several Qt errors share one Windows code, and an error not listed becomes kErrorInvalidFunction.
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

// The port's failure as the last error, and its error state cleared for the next call.
void takeError(QSerialPort &serial)
{
    // The code is read first, because clearError() sets error() back to NoError.
    SetLastWin32Error(win32Code(serial.error()));
    serial.clearError();
}

// ReadLastError, then ReportError when there is an error to report.
void report(const char *location)
{
    ReadLastError();
    if (G_LastError != 0)
        ReportError(G_LastError, G_LastErrorText, QString::fromUtf8(location), 0);
}

bool hungUp(int fd)
{
    // The wait of 0 makes this a look at the present state that does not block. poll() reports the
    // three failure bits without being asked for them, and input alone does not count as a
    // hang-up.
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Waits up to ms for input on the descriptors. A descriptor that is hung up would end every wait
// at once, so after a wait that only hang-ups ended, the rest wait on without them.
void waitForInput(std::vector<int> fds, int ms)
{
    std::vector<pollfd> pfds;
    for (int fd : fds)
        pfds.push_back(pollfd{fd, POLLIN, 0});
    // One clock covers all rounds: with ms at 10 and a hang-up ending the first poll after 3, the
    // next poll gets 7.
    QElapsedTimer clock;
    clock.start();
    while (!pfds.empty()) {
        const int left = ms - static_cast<int>(clock.elapsed());
        // A poll that fails, for example when a signal interrupts it, also returns, so the wait
        // can end early without input.
        if (::poll(pfds.data(), pfds.size(), qMax(left, 0)) <= 0 || left <= 0)
            return;
        bool input = false;
        std::vector<pollfd> live;
        for (const pollfd &pfd : pfds) {
            if (pfd.revents & POLLIN)
                input = true;
            if (!(pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
                live.push_back(pollfd{pfd.fd, POLLIN, 0});
        }
        if (input)
            return;
        pfds = std::move(live);
    }
    // Reached when no descriptor is left or none was given. The remaining time is slept away, so
    // that a caller polling in a loop does not spin.
    const int left = ms - static_cast<int>(clock.elapsed());
    if (left > 0)
        ::usleep(static_cast<useconds_t>(left) * 1000);
}

// Moves what the driver holds into the port's own queue, so that a count does not depend on the
// event loop having run. False when the driver cannot be asked.
bool pullInput(QSerialPort &serial)
{
    int pending = 0;
    if (::ioctl(serial.handle(), FIONREAD, &pending) != 0)
        return false;
    // With a wait of 0 this only reads what is there. It is left out when nothing is pending,
    // because it would then end as a time-out and leave that error on the port.
    if (pending > 0)
        serial.waitForReadyRead(0);
    return true;
}

// ClearCommError: the number of bytes waiting, with the port's error state cleared. Fails when
// the port can no longer be queried; a pseudo-terminal whose far side hung up just has nothing
// more to deliver.
bool clearCommError(qint16 port, qint64 *inQueue = nullptr)
{
    if (!isOpen(port)) {
        SetLastWin32Error(kErrorInvalidHandle);
        return false;
    }
    Port &p = g_ports[port];
    QSerialPort &serial = *p.serial;
    // Bytes counted are taken into the port's own queue, so that a hang-up, which empties the
    // driver's queue, cannot take them away again.
    if (!pullInput(serial)) {
        // Saved at once, because hungUp() makes a system call of its own that may overwrite errno.
        const int err = errno;
        if (p.hasModemLines || !hungUp(serial.handle())) {
            SetLastWin32Error(Win32CodeFromErrno(err));
            return false;
        }
    }
    // Also reached after a pseudo-terminal hung up: bytes pulled in earlier are still counted and
    // can still be read.
    const qint64 pending = serial.bytesAvailable();
    serial.clearError();
    if (inQueue)
        *inQueue = pending;
    return true;
}

// A pseudo-terminal whose far side hung up is a line with its cable pulled: there is nothing to
// configure or purge on it, and that is no failure of the port.
bool lineIsDown(qint16 port)
{
    // The device is used without a check, so callers go through requireOpen() first.
    const Port &p = g_ports[port];
    return !p.hasModemLines && hungUp(p.serial->handle());
}

// Fails the call on a port that is not open, as the Windows calls do on an invalid handle.
bool requireOpen(qint16 port, const char *location)
{
    if (isOpen(port))
        return true;
    SetLastWin32Error(kErrorInvalidHandle);
    report(location);
    return false;
}

qint32 nextHandle()
{
    const qint32 handle = g_nextHandle++;
    if (g_nextHandle == -1 || g_nextHandle == 0)
        g_nextHandle = 0x100;
    return handle;
}

QSerialPort::Parity qtParity(comm::Parity parity)
{
    switch (parity) {
    case comm::Parity::Odd:
        return QSerialPort::OddParity;
    case comm::Parity::Even:
        return QSerialPort::EvenParity;
    case comm::Parity::Mark:
        return QSerialPort::MarkParity;
    case comm::Parity::Space:
        return QSerialPort::SpaceParity;
    case comm::Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(comm::StopBits stopBits)
{
    switch (stopBits) {
    case comm::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case comm::StopBits::Two:
        return QSerialPort::TwoStop;
    case comm::StopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

} // namespace

namespace comm {

// Reads baud rate, parity, data bits and stop bits from the left: "9600,e,7,2" is 9600 baud, even
// parity, 7 data bits and 2 stop bits. Fields left off at the end keep the defaults of
// LineSettings, so "9600" alone is valid. An empty field between commas is not left off: "9600,,8"
// fails at the parity.
std::optional<LineSettings> ParseLineSettings(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() > 4)
        return std::nullopt;
    LineSettings settings;

    bool ok = false;
    // split() gives at least one field even for an empty text, so fields[0] exists; the empty text
    // then fails in toInt().
    const QString baud = fields[0].trimmed();
    settings.baudRate = baud.toInt(&ok);
    // toInt() accepts a leading plus sign, so "+9600" has to be refused separately.
    if (!ok || settings.baudRate <= 0 || baud.startsWith(QLatin1Char('+')))
        return std::nullopt;

    if (fields.size() > 1) {
        const QString parity = fields[1].trimmed().toLower();
        if (parity == QLatin1String("n"))
            settings.parity = Parity::None;
        else if (parity == QLatin1String("o"))
            settings.parity = Parity::Odd;
        else if (parity == QLatin1String("e"))
            settings.parity = Parity::Even;
        else if (parity == QLatin1String("m"))
            settings.parity = Parity::Mark;
        else if (parity == QLatin1String("s"))
            settings.parity = Parity::Space;
        else
            return std::nullopt;
    }
    if (fields.size() > 2) {
        const QString data = fields[2].trimmed();
        if (data.size() != 1 || data[0] < QLatin1Char('5') || data[0] > QLatin1Char('8'))
            return std::nullopt;
        // '7' - '0' gives 7. Qt's DataBits values equal the number of bits, which lets
        // G_SetCommState() cast this one directly.
        settings.dataBits = data[0].unicode() - '0';
    }
    if (fields.size() > 3) {
        const QString stop = fields[3].trimmed();
        if (stop == QLatin1String("1"))
            settings.stopBits = StopBits::One;
        else if (stop == QLatin1String("1.5"))
            settings.stopBits = StopBits::OneAndHalf;
        else if (stop == QLatin1String("2"))
            settings.stopBits = StopBits::Two;
        else
            return std::nullopt;
    }
    return settings;
}

} // namespace comm

QString CommDevicePath(qint16 port)
{
    if (port < 1 || port > comm::kLastPort)
        return {};
    return GetPortDevicePath(port);
}

bool CommPortPresent(qint16 port)
{
    // Says only that the device's path exists; opening it may still fail.
    const QString path = CommDevicePath(port);
    return !path.isEmpty() && QFileInfo::exists(path);
}

// A port number out of range gives -1, the same as a closed port; a port never opened gives 0.
qint32 G_CommHandle(qint16 port)
{
    return validPort(port) ? g_handles[port] : -1;
}

// Finds out whether a port can be opened: 1 when it is open here already, 0 when a trial open
// succeeds, -1 otherwise. A failed trial sets the last error but reports nothing, unlike
// G_CommOpen().
qint16 G_CheckComm(qint16 port)
{
    if (!validPort(port)) {
        G_LastError = 0;
        return -1;
    }
    if (g_handles[port] != 0 && g_handles[port] != -1) {
        G_LastError = 0;
        return 1;
    }
    // The port stays at -1 even when the trial succeeds, so a later G_CommClose() returns 0 for
    // it, where a port never touched would get -1.
    g_handles[port] = -1;
    const QString path = CommDevicePath(port);
    if (path.isEmpty()) {
        SetLastWin32Error(kErrorFileNotFound);
        return -1;
    }
    QSerialPort probe(path);
    if (!probe.open(QIODevice::ReadWrite)) {
        takeError(probe);
        return -1;
    }
    probe.close();
    return 0;
}

// Returns 0 when the port was opened, 1 when it was open already and is left as it is, and -1 on
// failure. The device enters the table only after its open succeeded, so a failure leaves the port
// closed.
qint16 G_CommOpen(qint16 port)
{
    if (!validPort(port)) {
        G_LastError = 0;
        return -1;
    }
    if (isOpen(port)) {
        G_LastError = 0;
        return 1;
    }
    g_handles[port] = -1;
    const QString path = CommDevicePath(port);
    if (path.isEmpty()) {
        SetLastWin32Error(kErrorFileNotFound);
        report("G_CommOpen()のCreateFile()");
        return -1;
    }
    auto serial = std::make_unique<QSerialPort>(path);
    if (!serial->open(QIODevice::ReadWrite)) {
        takeError(*serial);
        report("G_CommOpen()のCreateFile()");
        return -1;
    }
    Port &p = g_ports[port];
    // The signals themselves are not wanted. The call is made for the error it leaves, which tells
    // whether the device supports modem lines at all.
    serial->pinoutSignals();
    p.hasModemLines = serial->error() != QSerialPort::UnsupportedOperationError;
    // Without this the answer of the test would later pass for a failure of the port.
    serial->clearError();
    p.serial = std::move(serial);
    // Time-outs of an earlier opening must not carry over; until G_SetCommTimeouts() is called,
    // reads and writes have no limit.
    p.readTimeoutMs = 0;
    p.writeTimeoutMs = 0;
    g_handles[port] = nextHandle();
    return 0;
}

qint16 G_CommClose(qint16 port)
{
    if (!validPort(port)) {
        G_LastError = 0;
        return -1;
    }
    if (!isOpen(port)) {
        // Windows fails the event mask on a handle that is not open; closing the "closed" value
        // succeeds, closing the "never opened" value does not.
        SetLastWin32Error(kErrorInvalidHandle);
        report("G_CommClose()のSetCommMask");
        // After an earlier close or a failed open the value is -1 and the result 0, though the
        // event mask's error has been reported. At 0 the close itself is reported as well and the
        // result is -1.
        if (g_handles[port] == -1)
            return 0;
        report("G_CommClose()のCloseHandle(G_CommHandle)");
        return -1;
    }
    // Taken out of the table before it is closed, so that code running during the close already
    // finds the port not open. The object is destroyed on return.
    std::unique_ptr<QSerialPort> serial = std::move(g_ports[port].serial);
    serial->close();
    g_handles[port] = -1;
    return 0;
}

qint16 G_SetCommBuf(qint16 port, qint32 transmitQueue, qint32 receiveQueue)
{
    if (!validPort(port)) {
        G_LastError = 0;
        return -1;
    }
    if (!requireOpen(port, "G_SetCommBuf()のSetupComm"))
        return -1;
    if (transmitQueue < 0 || receiveQueue < 0) {
        SetLastWin32Error(kErrorInvalidParameter);
        report("G_SetCommBuf()のSetupComm");
        return -1;
    }
    // The driver's queues are fixed on this platform and larger than the sizes asked for.
    return 0;
}

// The text is parsed before the port is looked at, so a malformed text gives -2 even on a closed
// port, and -1 is left for failures of the port.
qint16 G_SetCommState(qint16 port, const QString &settings)
{
    if (!validPort(port))
        return -1;
    const std::optional<comm::LineSettings> line = comm::ParseLineSettings(settings);
    if (!line) {
        SetLastWin32Error(kErrorInvalidParameter);
        report("G_SetCommState()のBuildCommDCB");
        return -2;
    }
    if (!requireOpen(port, "G_SetCommState()のSetCommState"))
        return -1;
    if (lineIsDown(port))
        return 0;
    QSerialPort &serial = *g_ports[port].serial;
    // The chain stops at the first setter that fails, so takeError() below reads that setter's
    // error. Settings made before it stay in force.
    const bool applied = serial.setBaudRate(line->baudRate) &&
                         serial.setDataBits(static_cast<QSerialPort::DataBits>(line->dataBits)) &&
                         serial.setParity(qtParity(line->parity)) &&
                         serial.setStopBits(qtStopBits(line->stopBits)) &&
                         serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        takeError(serial);
        report("G_SetCommState()のSetCommState");
        return -1;
    }
    return 0;
}

qint16 G_SetCommTimeouts(qint16 port, qint32 readConstant, qint32 writeConstant)
{
    if (!validPort(port))
        return -1;
    if (!requireOpen(port, "G_SetCommTimeouts()のSetCommTimeouts"))
        return -1;
    // Only stored here. G_RcvMsgByte() reads its time-out on every pass, so a change made while it
    // waits takes effect at once. A negative value becomes a very long one: -1 turns into
    // 4294967295 ms, about 49 days.
    g_ports[port].readTimeoutMs = static_cast<quint32>(readConstant);
    g_ports[port].writeTimeoutMs = static_cast<quint32>(writeConstant);
    return 0;
}

qint16 G_ClearQue(qint16 port, qint32 flags)
{
    if (!validPort(port))
        return -1;
    if (!requireOpen(port, "G_ClearQue()のPurgeComm"))
        return -1;
    constexpr qint32 kAllFlags =
        comm::PURGE_TXABORT | comm::PURGE_RXABORT | comm::PURGE_TXCLEAR | comm::PURGE_RXCLEAR;
    // An unknown bit refuses the whole call before anything is cleared.
    if ((flags & ~kAllFlags) != 0) {
        SetLastWin32Error(kErrorInvalidParameter);
        report("G_ClearQue()のPurgeComm");
        return -1;
    }
    // Abort and clear come to the same thing here, since Qt clears by direction: PURGE_RXABORT
    // alone also discards the bytes received.
    QSerialPort::Directions directions;
    if (flags & (comm::PURGE_RXABORT | comm::PURGE_RXCLEAR))
        directions |= QSerialPort::Input;
    if (flags & (comm::PURGE_TXABORT | comm::PURGE_TXCLEAR))
        directions |= QSerialPort::Output;
    if (lineIsDown(port))
        return 0;
    QSerialPort &serial = *g_ports[port].serial;
    // Flags of 0 leave no direction; the call then succeeds without clearing anything.
    if (directions && !serial.clear(directions)) {
        takeError(serial);
        report("G_ClearQue()のPurgeComm");
        return -1;
    }
    return 0;
}

qint16 G_SendMsgByte(qint16 port, const QByteArray &bytes)
{
    // A port at -1 fails silently. One never opened, at 0, goes on to the next test, where
    // clearCommError() fails and the error is reported.
    if (!validPort(port) || g_handles[port] == -1)
        return -1;
    if (!isOpen(port) || hungUp(g_ports[port].serial->handle())) {
        // The write cannot even start.
        if (!clearCommError(port))
            report("G_SendMsgByte()のClearCommError2");
        return -1;
    }
    Port &p = g_ports[port];
    QSerialPort &serial = *p.serial;
    if (serial.write(bytes) != bytes.size()) {
        if (!clearCommError(port))
            report("G_SendMsgByte()のClearCommError2");
        return -1;
    }
    // The bytes are handed to the driver within the write time-out; a write cut short by the
    // time-out counts as done, as it does on Windows.
    QElapsedTimer clock;
    clock.start();
    while (serial.bytesToWrite() > 0) {
        // -1 lets waitForBytesWritten() wait without limit, for a port with no write time-out.
        int wait = -1;
        if (p.writeTimeoutMs > 0) {
            // The time-out covers the whole message, not each wait: with 1000 ms set and 400 gone,
            // the next wait is at most 600.
            const qint64 left = static_cast<qint64>(p.writeTimeoutMs) - clock.elapsed();
            if (left <= 0)
                return 0;
            wait = static_cast<int>(left);
        }
        if (!serial.waitForBytesWritten(wait)) {
            if (serial.error() == QSerialPort::TimeoutError) {
                serial.clearError();
                return 0;
            }
            // After a real failure the unsent bytes are dropped, so that they cannot go out ahead
            // of the next message.
            serial.clear(QSerialPort::Output);
            if (!clearCommError(port))
                report("G_SendMsgByte()のClearCommError1");
            return -1;
        }
    }
    return 0;
}

// Waits for count bytes, or as many as the buffer holds if that is fewer, and returns the number
// read. If the time runs out or the line fails with only some of them in, those are delivered: 3
// of 8 gives 3. With none it returns -1, as it does for a count of 0 or less.
qint16 G_RcvMsgByte(qint16 port, std::span<quint8> buffer, qint16 count)
{
    if (!validPort(port))
        return -1;
    if (!isOpen(port)) {
        if (!clearCommError(port))
            report("G_RcvMsgByte()のClearCommError2");
        return -1;
    }
    const qint64 wanted = qMin<qint64>(count, static_cast<qint64>(buffer.size()));
    if (wanted <= 0)
        return -1;

    // Kept because processEvents() below can run code that closes the port or opens it anew, and a
    // new opening has another handle.
    const qint32 handle = g_handles[port];
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Looked up on each pass; a reference held across processEvents() could point to a device
        // already destroyed.
        QSerialPort &serial = *g_ports[port].serial;
        // Input is pulled before the line is tested, so that bytes which arrived just before a
        // hang-up are delivered ahead of the failure.
        pullInput(serial);
        const qint64 available = serial.bytesAvailable();
        const bool failed = hungUp(serial.handle()) || serial.error() == QSerialPort::ReadError ||
                            serial.error() == QSerialPort::ResourceError;
        const quint32 timeout = g_ports[port].readTimeoutMs;
        const bool timedOut = timeout > 0 && clock.elapsed() >= static_cast<qint64>(timeout);
        if (available >= wanted || (available > 0 && (failed || timedOut))) {
            const qint64 got = serial.read(reinterpret_cast<char *>(buffer.data()), qMin(available, wanted));
            return got > 0 ? static_cast<qint16>(got) : qint16(-1);
        }
        // On a pseudo-terminal that hung up clearCommError() succeeds, so the receive ends with -1
        // and without a report.
        if (failed) {
            if (!clearCommError(port))
                report("G_RcvMsgByte()のClearCommError1");
            return -1;
        }
        if (timedOut)
            return -1;

        toolkit().processEvents();
        // A handler may have closed the port (the cancel button) or even opened it anew.
        if (g_handles[port] != handle || !g_ports[port].serial)
            return -1;
        // At most one millisecond, so that the user interface and the time-out get their turn
        // again soon; input ends the wait earlier.
        waitForInput({g_ports[port].serial->handle()}, 1);
    }
}

qint16 G_GetCommModemStatus(qint16 port, qint16 &cts, qint16 &dsr, qint16 &ring, qint16 &rlsd)
{
    // Cleared first, so that after a failure all four lines read as down.
    cts = dsr = ring = rlsd = 0;
    if (!validPort(port))
        return -1;
    if (!requireOpen(port, "G_GetCommModemStatus()のGetCommModemStatus"))
        return -1;
    Port &p = g_ports[port];
    QSerialPort &serial = *p.serial;
    if (!p.hasModemLines) {
        // Only cts and dsr follow the far side; ring and rlsd stay 0 on a pseudo-terminal.
        const qint16 up = hungUp(serial.handle()) ? 0 : 1;
        cts = dsr = up;
        return 0;
    }
    const QSerialPort::PinoutSignals lines = serial.pinoutSignals();
    // No signals set is a valid answer, so the returned value cannot show a failure and the error
    // has to be asked for.
    if (serial.error() != QSerialPort::NoError) {
        takeError(serial);
        report("G_GetCommModemStatus()のGetCommModemStatus");
        return -1;
    }
    cts = lines.testFlag(QSerialPort::ClearToSendSignal) ? 1 : 0;
    dsr = lines.testFlag(QSerialPort::DataSetReadySignal) ? 1 : 0;
    ring = lines.testFlag(QSerialPort::RingIndicatorSignal) ? 1 : 0;
    rlsd = lines.testFlag(QSerialPort::DataCarrierDetectSignal) ? 1 : 0;
    return 0;
}

// Counts the bytes waiting without taking them out, those already in the port's own queue as well
// as those still with the driver.
qint32 G_GetReceiveLength(qint16 port)
{
    if (!validPort(port))
        return -1;
    qint64 pending = 0;
    if (!clearCommError(port, &pending)) {
        report("G_GetReceiveLength()のClearCommError");
        return -1;
    }
    return static_cast<qint32>(pending);
}

// Raises or drops RTS or DTR. An unknown function gives false, and a failure is neither reported
// nor set as the last error, so the return value is the only sign of it.
bool EscapeCommFunction(qint16 port, qint32 function)
{
    if (!validPort(port) || !isOpen(port))
        return false;
    QSerialPort &serial = *g_ports[port].serial;
    bool done = false;
    switch (function) {
    case comm::SETRTS:
    case comm::CLRRTS:
        done = serial.setRequestToSend(function == comm::SETRTS);
        break;
    case comm::SETDTR:
    case comm::CLRDTR:
        done = serial.setDataTerminalReady(function == comm::SETDTR);
        break;
    default:
        break;
    }
    // Cleared whatever the result, so that a line the device does not have cannot show up as an
    // error in a later call.
    serial.clearError();
    return done;
}

// Prepares an open port for a transfer. The results are not looked at. RTS is raised last, after
// G_SetCommState() has turned flow control off, because Qt refuses to set RTS by hand under
// hardware flow control.
void ConfigurePort(qint16 port)
{
    G_SetCommBuf(port, comm::kQueueSize, comm::kQueueSize);
    G_ClearQue(port, comm::PURGE_TXCLEAR | comm::PURGE_RXCLEAR);
    G_SetCommState(port, comm::kLineSettings);
    G_SetCommTimeouts(port, comm::kTimeoutMs, comm::kTimeoutMs);
    EscapeCommFunction(port, comm::SETRTS);
}

// Waits on all open ports together, and input on one of them is enough to return. With none open
// it sleeps for the whole time.
void WaitForCommInput(int maxMs)
{
    std::vector<int> fds;
    for (qint16 port = comm::kFirstPort; port <= comm::kLastPort; ++port) {
        if (isOpen(port))
            fds.push_back(g_ports[port].serial->handle());
    }
    waitForInput(std::move(fds), maxMs);
}

// Puts every port back to never opened, 0 and not -1, so G_CommClose() returns -1 for it
// afterwards. g_nextHandle is not reset, so a receive still waiting cannot mistake a port opened
// later for its own.
void ResetCommPorts()
{
    for (qint16 port = comm::kFirstPort; port <= comm::kLastPort; ++port) {
        if (g_ports[port].serial)
            g_ports[port].serial->close();
        g_ports[port] = Port();
        g_handles[port] = 0;
    }
}
