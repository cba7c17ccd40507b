// The serial port layer: ports COM1 to COM9 by number, opened, configured, read, written, queried
// and closed through the G_ procedures. Every serial port of the program goes through here.
//
// Results follow the Windows layer the device tools were written against: 0 success, -1 failure,
// and a few further codes per procedure. Failures of the platform are turned into Win32 error
// codes, so the reports in SYSTEM.LOG carry the same Japanese texts on every platform.
#pragma once

#include "PortAssignment.h"

#include <QByteArray>
#include <QString>

#include <array>

#include <optional>
#include <span>

namespace comm {
// Valid port numbers are 0 to 9; COMn is port n, and no device is ever found for port 0.
constexpr qint16 kFirstPort = 0;
constexpr qint16 kLastPort = 9;

// Purge flags of G_ClearQue.
constexpr qint32 PURGE_TXABORT = 0x1;
constexpr qint32 PURGE_RXABORT = 0x2;
constexpr qint32 PURGE_TXCLEAR = 0x4;
constexpr qint32 PURGE_RXCLEAR = 0x8;

// Functions of EscapeCommFunction.
constexpr qint32 SETRTS = 3;
constexpr qint32 CLRRTS = 4;
constexpr qint32 SETDTR = 5;
constexpr qint32 CLRDTR = 6;

// The line settings every caller uses, and the queue sizes and time-outs that go with them.
inline const QString kLineSettings = QStringLiteral("9600,n,8,1");
constexpr qint32 kQueueSize = 1024;
constexpr qint32 kTimeoutMs = 100;

enum class Parity
{
    None,
    Odd,
    Even,
    Mark,
    Space
};
enum class StopBits
{
    One,
    OneAndHalf,
    Two
};

// A settings text such as "9600,n,8,1" taken apart.
struct LineSettings
{
    qint32 baudRate = 0;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const LineSettings &) const = default;
};

// "baud[,parity[,data bits[,stop bits]]]" as the Windows MODE command writes it: a positive baud
// rate, parity n/o/e/m/s, 5 to 8 data bits, 1, 1.5 or 2 stop bits; blanks around the fields are
// allowed, missing fields take n, 8 and 1. Nothing for any other text.
std::optional<LineSettings> ParseLineSettings(const QString &text);
} // namespace comm

// The handle table: 0 = never opened in this run, -1 = closed or failed to open, any other value
// = open. Port numbers outside 0 to 9 read as -1.
qint32 G_CommHandle(qint16 port);

// 1 = already open in this program; 0 = the port exists and could be opened (it was closed
// again at once); -1 = absent or in use. Nothing is reported.
qint16 G_CheckComm(qint16 port);
// 1 = already open (nothing done); 0 = opened; -1 = failed (reported).
qint16 G_CommOpen(qint16 port);
// How a failed open is told: reported (a log line and a box), or only logged, for detection,
// which tells the user once about every device it could not open. Either way the log line names
// the device ("G_CommOpen()のCreateFile(/dev/ttyUSB0)").
enum class OpenFailure
{
    Reported,
    Logged
};
qint16 G_CommOpen(qint16 port, OpenFailure tell);
// 0 = closed; -1 = the close failed.
qint16 G_CommClose(qint16 port);
qint16 G_SetCommBuf(qint16 port, qint32 transmitQueue, qint32 receiveQueue);
// 0 = applied; -2 = the text is not a settings text; -1 = the port refused the settings.
qint16 G_SetCommState(qint16 port, const QString &settings);
// A read returns at the latest after readConstant ms with whatever has arrived; a write is
// given writeConstant ms. 0 means no limit.
qint16 G_SetCommTimeouts(qint16 port, qint32 readConstant, qint32 writeConstant);
qint16 G_ClearQue(qint16 port, qint32 flags);
// 0 = all bytes handed to the port; -1 = the port is not open or refused the write.
qint16 G_SendMsgByte(qint16 port, const QByteArray &bytes);
// Reads up to count bytes into the buffer from index 0 (never more than the buffer holds) and
// returns how many arrived; -1 when none arrived within the read time-out, the read failed or
// the port was closed while the read waited. Lets the user interface run while it waits.
qint16 G_RcvMsgByte(qint16 port, std::span<quint8> buffer, qint16 count);
// The four modem lines as 1/0; 0 = valid, -1 = failed (all four 0).
qint16 G_GetCommModemStatus(qint16 port, qint16 &cts, qint16 &dsr, qint16 &ring, qint16 &rlsd);
// Bytes waiting to be read; -1 = failed. Clears the port's error state.
qint32 G_GetReceiveLength(qint16 port);

// Raises or drops RTS or DTR (comm::SETRTS ...). False when the port is not open or has no such
// line; the callers do not depend on it.
bool EscapeCommFunction(qint16 port, qint32 function);

// The configuration every caller applies after G_CommOpen: queues 1024/1024, both queues
// purged, "9600,n,8,1", time-outs 100/100, RTS raised.
void ConfigurePort(qint16 port);

// The device path of COMn (from the port map of the PortMapSource); "" for port 0 and numbers
// outside 1 to 9.
QString CommDevicePath(qint16 port);
// True when a device exists at the path of COMn (it may still be in use).
bool CommPortPresent(qint16 port);

// While one lives, CommDevicePath answers from one reading of the port map and the devices
// present, taken when it was made: a scan of the nine ports asks for each port's device two or
// three times, and each answer would read the preferences file and list the devices again (and
// could change half-way through the scan).
class HeldPortDevices
{
public:
    HeldPortDevices();
    // From devices the caller has already worked out (index 0 unused).
    explicit HeldPortDevices(const std::array<ports::PortDevice, comm::kLastPort + 1> &devices);
    ~HeldPortDevices();
    HeldPortDevices(const HeldPortDevices &) = delete;
    HeldPortDevices &operator=(const HeldPortDevices &) = delete;

    QString path(qint16 port) const;

private:
    const HeldPortDevices *m_outer;
    std::array<QString, comm::kLastPort + 1> m_paths;
};

// True when the device of an open port has gone: its far side hung up (a device switched off on a
// pseudo-terminal) or the port can no longer be asked (an adapter pulled out). Nothing is reported.
bool CommLineLost(qint16 port);

// Closes every port and returns the tables to their start-up state (tests).
void ResetCommPorts();

// Waits up to maxMs for input (or a hang-up) on any open port, and returns at once when some
// arrives. Lets waits that poll the ports sleep instead of spinning.
void WaitForCommInput(int maxMs);
// Waits up to maxMs for the port to hold at least count bytes, and returns as soon as they are
// there: a reader that knows the length of a reply is woken once for it, not for every byte.
// Returns at once on a port that is not open.
void WaitForCommBytes(qint16 port, qint32 count, int maxMs);
// Milliseconds on the clock of the ports' waits, which only moves forward.
qint64 CommClockMs();
