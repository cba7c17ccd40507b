// The serial layer on the ports of the serial backend (the system's ports through Qt SerialPort).
// Windows' overlapped reads become polls of the port's queue that let the user interface run
// between polls; its last-error codes are kept, so that every report reads as it always has.
#include "mdlComm.h"

#include "Globals.h"
#include "PortAccess.h"
#include "PortAssignment.h"
#include "SerialBackend.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "Win32Errors.h"

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr qint32 kErrorFileNotFound = 2;
constexpr qint32 kErrorAccessDenied = 5;
constexpr qint32 kErrorInvalidHandle = 6;
constexpr qint32 kErrorInvalidParameter = 87;

struct Port
{
    std::unique_ptr<comm::SerialLine> line;
    quint32 readTimeoutMs = 0;
    quint32 writeTimeoutMs = 0;
};

// Indexed by port number, in step with g_ports. G_CommOpen fills both entries of a port and
// G_CommClose empties the line and sets the handle to -1, so change one table only together with
// the other.
std::array<qint32, comm::kLastPort + 1> g_handles{};
std::array<Port, comm::kLastPort + 1> g_ports;
qint32 g_nextHandle = 0x100;

bool validPort(qint16 port)
{
    return port >= comm::kFirstPort && port <= comm::kLastPort;
}

// Indexes both tables unchecked, so the port must have passed validPort first. It asks for a
// usable handle and a line object, because code after it dereferences the line.
bool isOpen(qint16 port)
{
    return g_handles[port] != 0 && g_handles[port] != -1 && g_ports[port].line;
}

// ReadLastError, then ReportError when there is an error to report, with the remedy under it.
void report(const QString &location, const QString &remedy = QString())
{
    ReadLastError();
    if (G_LastError != 0)
        ReportError(G_LastError, G_LastErrorText, location, 0, remedy);
}

void report(const char *location, const QString &remedy = QString())
{
    report(QString::fromUtf8(location), remedy);
}

// The open's location text, naming the device it tried.
QString openLocation(const QString &path)
{
    return QStringLiteral("G_CommOpen()のCreateFile(") + path + QLatin1Char(')');
}

// ClearCommError: the number of bytes waiting, with the port's error state cleared. Fails when
// the port can no longer be queried.
bool clearCommError(qint16 port, qint64 *inQueue = nullptr)
{
    if (!isOpen(port)) {
        SetLastWin32Error(kErrorInvalidHandle);
        return false;
    }
    qint32 error = 0;
    const std::optional<qint64> waiting = g_ports[port].line->pending(error);
    if (!waiting) {
        SetLastWin32Error(error);
        return false;
    }
    // Written only on success; after a failure the caller's variable keeps its old value. Callers
    // that merely want to know whether the port still answers pass nothing.
    if (inQueue)
        *inQueue = *waiting;
    return true;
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

// Each successful open takes the next number, so a port closed and opened again carries a
// different handle. G_RcvMsgByte relies on this to notice that the port it was reading has been
// replaced.
qint32 nextHandle()
{
    const qint32 handle = g_nextHandle++;
    // 0 and -1 are states in g_handles (never opened, closed) and must not be handed out as
    // handles.
    if (g_nextHandle == -1 || g_nextHandle == 0)
        g_nextHandle = 0x100;
    return handle;
}

} // namespace

namespace comm {

namespace {

// The words of the settings string for parity and stop bits, and what they stand for.
template<typename Value>
struct Word
{
    QLatin1String text;
    Value value;
};

constexpr Word<Parity> kParities[] = {
    {QLatin1String("n"), Parity::None}, {QLatin1String("o"), Parity::Odd},
    {QLatin1String("e"), Parity::Even}, {QLatin1String("m"), Parity::Mark},
    {QLatin1String("s"), Parity::Space},
};

constexpr Word<StopBits> kStopBits[] = {
    {QLatin1String("1"), StopBits::One},
    {QLatin1String("1.5"), StopBits::OneAndHalf},
    {QLatin1String("2"), StopBits::Two},
};

// Exact comparison: the caller trims and, for parity, lower-cases the text first. An empty field
// matches no word, so "9600,,8" is refused instead of taking the default parity.
template<typename Value, size_t N>
std::optional<Value> lookUp(const Word<Value> (&words)[N], const QString &text)
{
    for (const Word<Value> &word : words) {
        if (text == word.text)
            return word.value;
    }
    return std::nullopt;
}

} // namespace

// Fields are read left to right, and those left out at the end keep the defaults of LineSettings.
// "19200, E" gives 19200 baud and even parity with 8 data bits and 1 stop bit; "9600,n,8,1,x" has
// five fields and is refused.
std::optional<LineSettings> ParseLineSettings(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() > 4)
        return std::nullopt;
    LineSettings settings;

    bool ok = false;
    // split returns at least one field even for an empty text, so fields[0] exists; the empty text
    // then fails in toInt.
    const QString baud = fields[0].trimmed();
    settings.baudRate = baud.toInt(&ok);
    // toInt would accept "+9600", so the leading plus sign is refused separately.
    if (!ok || settings.baudRate <= 0 || baud.startsWith(QLatin1Char('+')))
        return std::nullopt;

    if (fields.size() > 1) {
        const std::optional<Parity> parity = lookUp(kParities, fields[1].trimmed().toLower());
        if (!parity)
            return std::nullopt;
        settings.parity = *parity;
    }
    if (fields.size() > 2) {
        const QString data = fields[2].trimmed();
        // Exactly one character is allowed, so "08" is refused although its value would fit.
        if (data.size() != 1 || data[0] < QLatin1Char('5') || data[0] > QLatin1Char('8'))
            return std::nullopt;
        settings.dataBits = data[0].unicode() - '0';
    }
    if (fields.size() > 3) {
        const std::optional<StopBits> stopBits = lookUp(kStopBits, fields[3].trimmed());
        if (!stopBits)
            return std::nullopt;
        settings.stopBits = *stopBits;
    }
    return settings;
}

} // namespace comm

namespace {
// The innermost living HeldPortDevices, not owned. Null means that CommDevicePath works out the
// port map afresh on every call.
const HeldPortDevices *g_heldDevices = nullptr;
}

HeldPortDevices::HeldPortDevices() : HeldPortDevices(ports::resolve(ports::currentState())) {}

// m_outer saves the previous holder before the body puts this one in its place, so holders can be
// nested. Index 0 of m_paths stays empty.
HeldPortDevices::HeldPortDevices(const std::array<ports::PortDevice, comm::kLastPort + 1> &devices)
    : m_outer(g_heldDevices)
{
    for (qint16 port = 1; port <= comm::kLastPort; ++port)
        m_paths[port] = devices[port].path;
    g_heldDevices = this;
}

HeldPortDevices::~HeldPortDevices()
{
    // Restores the holder that was active before. Holders must therefore end in the reverse order
    // of their creation, as local variables do; otherwise g_heldDevices could be left pointing to
    // a destroyed one.
    g_heldDevices = m_outer;
}

QString HeldPortDevices::path(qint16 port) const
{
    return port >= 1 && port <= comm::kLastPort ? m_paths[port] : QString();
}

QString CommDevicePath(qint16 port)
{
    if (port < 1 || port > comm::kLastPort)
        return {};
    if (g_heldDevices)
        return g_heldDevices->path(port);
    return ports::resolve(ports::currentState())[port].path;
}

bool CommPortPresent(qint16 port)
{
    const QString path = CommDevicePath(port);
    return !path.isEmpty() && comm::serialBackend().exists(path);
}

qint32 G_CommHandle(qint16 port)
{
    return validPort(port) ? g_handles[port] : -1;
}

// Tries the port by really opening it. The handle is set to -1 before the attempt and stays so
// whatever the result, which means that a port never opened before counts as closed afterwards,
// and G_CommClose then returns 0 for it.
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
    g_handles[port] = -1;
    const QString path = CommDevicePath(port);
    if (path.isEmpty()) {
        SetLastWin32Error(kErrorFileNotFound);
        return -1;
    }
    qint32 error = 0;
    // The line returned by open is a temporary that is destroyed once the condition has been
    // evaluated, so the port is free again before this function returns.
    if (!comm::serialBackend().open(path, error)) {
        SetLastWin32Error(error);
        return -1;
    }
    return 0;
}

qint16 G_CommOpen(qint16 port)
{
    return G_CommOpen(port, OpenFailure::Reported);
}

qint16 G_CommOpen(qint16 port, OpenFailure tell)
{
    if (!validPort(port)) {
        G_LastError = 0;
        return -1;
    }
    if (isOpen(port)) {
        G_LastError = 0;
        return 1;
    }
    // Set before the attempt, so that each failure path below leaves the port marked as closed
    // rather than never opened.
    g_handles[port] = -1;
    const QString path = CommDevicePath(port);
    if (path.isEmpty()) {
        SetLastWin32Error(kErrorFileNotFound);
        // Without a device there is no path to name: Reported uses a location with empty brackets,
        // while Logged only takes over the error and writes no log line.
        if (tell == OpenFailure::Reported)
            report("G_CommOpen()のCreateFile()");
        else
            ReadLastError();
        return -1;
    }
    qint32 error = 0;
    std::unique_ptr<comm::SerialLine> line = comm::serialBackend().open(path, error);
    if (!line) {
        // A port that is refused may be busy or forbidden to this user; only the second has a
        // remedy to tell.
        SetLastWin32Error(error);
        if (tell == OpenFailure::Logged) {
            ReadLastError();
            LogError(G_LastError, G_LastErrorText, openLocation(path), 0);
            return -1;
        }
        const QString remedy = error == kErrorAccessDenied ? ports::portPermissionLine(port) : QString();
        report(openLocation(path), remedy);
        return -1;
    }
    // The tables change only once the line exists. Both time-outs go back to 0 (no limit), so
    // values from an earlier open do not carry over; G_SetCommTimeouts has to be called again
    // after each open.
    Port &p = g_ports[port];
    p.line = std::move(line);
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
        // A port at -1 gives one report and success; a port still at 0 gives a second report and
        // -1.
        if (g_handles[port] == -1)
            return 0;
        report("G_CommClose()のCloseHandle(G_CommHandle)");
        return -1;
    }
    g_ports[port].line.reset();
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

qint16 G_SetCommState(qint16 port, const QString &settings)
{
    if (!validPort(port))
        return -1;
    // The text is parsed before the port is checked, so a bad text gives -2 even when the port is
    // closed.
    const std::optional<comm::LineSettings> line = comm::ParseLineSettings(settings);
    if (!line) {
        SetLastWin32Error(kErrorInvalidParameter);
        report("G_SetCommState()のBuildCommDCB");
        return -2;
    }
    if (!requireOpen(port, "G_SetCommState()のSetCommState"))
        return -1;
    qint32 error = 0;
    if (!g_ports[port].line->configure(*line, error)) {
        SetLastWin32Error(error);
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
    // The four flags together make 0xF, so 0x10 is refused. A value of 0 passes and selects
    // neither queue.
    if ((flags & ~kAllFlags) != 0) {
        SetLastWin32Error(kErrorInvalidParameter);
        report("G_ClearQue()のPurgeComm");
        return -1;
    }
    // The abort and clear flags of one direction have the same effect here: 0x8 purges the input
    // only, 0xC (0x4 and 0x8) both directions.
    const bool input = flags & (comm::PURGE_RXABORT | comm::PURGE_RXCLEAR);
    const bool output = flags & (comm::PURGE_TXABORT | comm::PURGE_TXCLEAR);
    qint32 error = 0;
    if (!g_ports[port].line->purge(input, output, error)) {
        SetLastWin32Error(error);
        report("G_ClearQue()のPurgeComm");
        return -1;
    }
    return 0;
}

qint16 G_SendMsgByte(qint16 port, const QByteArray &bytes)
{
    // A port marked closed fails silently here. One never opened (handle 0) goes on to the next
    // test and is reported through clearCommError.
    if (!validPort(port) || g_handles[port] == -1)
        return -1;
    if (!isOpen(port) || g_ports[port].line->hungUp()) {
        // The write cannot even start.
        if (!clearCommError(port))
            report("G_SendMsgByte()のClearCommError2");
        return -1;
    }
    Port &p = g_ports[port];
    qint32 error = 0;
    // NotStarted and Failed both return -1 and differ only in the location text. Either is
    // reported only when the port can no longer be queried, so a write may fail without any
    // report.
    switch (p.line->write(bytes, static_cast<int>(p.writeTimeoutMs), error)) {
    case comm::SerialLine::Written::Done:
        return 0;
    case comm::SerialLine::Written::NotStarted:
        if (!clearCommError(port))
            report("G_SendMsgByte()のClearCommError2");
        return -1;
    case comm::SerialLine::Written::Failed:
        break;
    }
    if (!clearCommError(port))
        report("G_SendMsgByte()のClearCommError1");
    return -1;
}

// Polls until count bytes are waiting, the time-out passes or the line fails. With count 10 and a
// time-out of 100 ms, ten waiting bytes are returned at once, four are returned after 100 ms, and
// none by then gives -1. Because events run during the wait, callers must expect their own state
// to have changed on return.
qint16 G_RcvMsgByte(qint16 port, std::span<quint8> buffer, qint16 count)
{
    if (!validPort(port))
        return -1;
    if (!isOpen(port)) {
        if (!clearCommError(port))
            report("G_RcvMsgByte()のClearCommError2");
        return -1;
    }
    // The smaller of the two limits; since count is a qint16, the number read also fits the return
    // type. Zero or less ends the call at once with -1.
    const qint64 wanted = qMin<qint64>(count, static_cast<qint64>(buffer.size()));
    if (wanted <= 0)
        return -1;

    comm::SerialBackend &backend = comm::serialBackend();
    const qint32 handle = g_handles[port];
    const qint64 start = backend.clockMs();
    for (;;) {
        // Fetched anew in each round, because the events processed below can destroy the line
        // object.
        comm::SerialLine &line = *g_ports[port].line;
        qint32 error = 0;
        const qint64 available = line.pending(error).value_or(0);
        const bool failed = line.readFailed();
        const quint32 timeout = g_ports[port].readTimeoutMs;
        const bool timedOut = timeout > 0 && backend.clockMs() - start >= static_cast<qint64>(timeout);
        // Bytes that arrived before a failure or time-out are still delivered; those cases give -1
        // only when nothing is waiting.
        if (available >= wanted || (available > 0 && (failed || timedOut))) {
            const qint64 got = line.read(buffer.first(static_cast<size_t>(qMin(available, wanted))));
            return got > 0 ? static_cast<qint16>(got) : qint16(-1);
        }
        if (failed) {
            if (!clearCommError(port))
                report("G_RcvMsgByte()のClearCommError1");
            return -1;
        }
        if (timedOut)
            return -1;

        toolkit().processEvents();
        // A handler may have closed the port (the cancel button) or even opened it anew.
        if (g_handles[port] != handle || !g_ports[port].line)
            return -1;
        comm::SerialLine *const waited[] = {g_ports[port].line.get()};
        // The short wait keeps the loop from spinning while the user interface still gets its turn
        // often. The pointer is taken after the handle check, with no events processed in between.
        backend.waitForInput(waited, 1);
    }
}

qint16 G_GetCommModemStatus(qint16 port, qint16 &cts, qint16 &dsr, qint16 &ring, qint16 &rlsd)
{
    // Cleared before the first check, so that every failure return leaves all four at 0.
    cts = dsr = ring = rlsd = 0;
    if (!validPort(port))
        return -1;
    if (!requireOpen(port, "G_GetCommModemStatus()のGetCommModemStatus"))
        return -1;
    qint32 error = 0;
    const std::optional<comm::ModemLines> lines = g_ports[port].line->modemLines(error);
    if (!lines) {
        SetLastWin32Error(error);
        report("G_GetCommModemStatus()のGetCommModemStatus");
        return -1;
    }
    cts = lines->cts ? 1 : 0;
    dsr = lines->dsr ? 1 : 0;
    ring = lines->ring ? 1 : 0;
    rlsd = lines->rlsd ? 1 : 0;
    return 0;
}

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

bool EscapeCommFunction(qint16 port, qint32 function)
{
    if (!validPort(port) || !isOpen(port))
        return false;
    return g_ports[port].line->setSignal(function);
}

// Expects an open port. The results are ignored because the first four steps report their own
// failures; on a closed port each of them would report separately, while EscapeCommFunction fails
// silently.
void ConfigurePort(qint16 port)
{
    G_SetCommBuf(port, comm::kQueueSize, comm::kQueueSize);
    G_ClearQue(port, comm::PURGE_TXCLEAR | comm::PURGE_RXCLEAR);
    G_SetCommState(port, comm::kLineSettings);
    G_SetCommTimeouts(port, comm::kTimeoutMs, comm::kTimeoutMs);
    EscapeCommFunction(port, comm::SETRTS);
}

bool CommLineLost(qint16 port)
{
    if (!validPort(port) || !isOpen(port))
        return false;
    comm::SerialLine &line = *g_ports[port].line;
    qint32 error = 0;
    // pending returns an optional: only an empty one means that the port cannot be queried. A
    // count of 0 bytes is a normal answer and does not make the line lost.
    return line.hungUp() || !line.pending(error);
}

void WaitForCommInput(int maxMs)
{
    std::array<comm::SerialLine *, comm::kLastPort - comm::kFirstPort + 1> lines{};
    size_t count = 0;
    for (qint16 port = comm::kFirstPort; port <= comm::kLastPort; ++port) {
        if (isOpen(port))
            lines[count++] = g_ports[port].line.get();
    }
    // Open lines are packed at the front of the array, and only those are passed on, so the
    // backend never sees the null entries behind them.
    comm::serialBackend().waitForInput(std::span(lines).first(count), maxMs);
}

void WaitForCommBytes(qint16 port, qint32 count, int maxMs)
{
    if (!validPort(port) || !isOpen(port))
        return;
    comm::SerialBackend &backend = comm::serialBackend();
    // waitForBytes takes a point in time on the backend's clock, not a duration as waitForInput
    // does: at clock 5000 with maxMs 200 the wait ends at 5200.
    backend.waitForBytes(*g_ports[port].line, count, backend.clockMs() + maxMs);
}

qint64 CommClockMs()
{
    return comm::serialBackend().clockMs();
}

// Assigning an empty Port destroys the line it held. Handles return to 0, not -1, so a later
// G_CommClose treats the port as never opened.
void ResetCommPorts()
{
    for (qint16 port = comm::kFirstPort; port <= comm::kLastPort; ++port) {
        g_ports[port] = Port();
        g_handles[port] = 0;
    }
}

void comm::releaseSerialBackend(SerialBackend *)
{
    // Lines come from the backend, so they are destroyed while it is still installed; keep this
    // order.
    ResetCommPorts();
    setSerialBackend(nullptr);
}
