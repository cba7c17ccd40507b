// Where the serial layer gets its ports from. The program uses the system's serial devices
// (systemSerialBackend); the tests and the fuzzer put in ports of their own (MemorySerial.h), so
// that a device that never answers, an adapter pulled out or a refused open can be played
// without hardware and without waiting in real time.
//
// Failures come back as Win32 error codes, which the serial layer reports as it always has.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace comm {

struct LineSettings;

// The input lines of the modem status.
struct ModemLines
{
    bool cts = false;
    bool dsr = false;
    bool ring = false;
    bool rlsd = false;
};

// One open port.
class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // False for a line without modem lines (a pseudo-terminal): its line counts as up while its
    // far side is open.
    virtual bool hasModemLines() const = 0;
    // The far side has gone: a pseudo-terminal whose device hung up.
    virtual bool hungUp() = 0;
    // True once reading has failed for good (hung up, or a read or resource error).
    virtual bool readFailed() = 0;
    // The number of bytes waiting to be read, with whatever the driver holds taken in first;
    // nothing, with the error code, when the port can no longer be asked.
    virtual std::optional<qint64> pending(qint32 &error) = 0;
    // Takes up to buffer.size() of the waiting bytes; the number taken, or -1.
    virtual qint64 read(std::span<quint8> buffer) = 0;

    enum class Written
    {
        Done,
        NotStarted, // the line took nothing
        Failed      // the line failed while the bytes went out
    };
    // Hands the bytes to the line within timeoutMs (0: no limit). A write cut short by the
    // time-out counts as done, as it does on Windows.
    virtual Written write(const QByteArray &bytes, int timeoutMs, qint32 &error) = 0;
    virtual bool configure(const LineSettings &settings, qint32 &error) = 0;
    virtual bool purge(bool input, bool output, qint32 &error) = 0;
    virtual std::optional<ModemLines> modemLines(qint32 &error) = 0;
    // Raises or drops RTS or DTR; false when the line has no such signal.
    virtual bool setSignal(qint32 function) = 0;
    // The descriptor a wait can poll, or -1.
    virtual int descriptor() const { return -1; }
};

// A serial device present on the system, as a person would recognise it.
struct SerialDeviceInfo
{
    QString path;         // /dev/ttyUSB0
    QString stablePath;   // /dev/serial/by-id/usb-..., or "" when the device has none
    QString description;  // "CP2102 USB to UART Bridge Controller"
    QString manufacturer; // "Silicon Labs"
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;

    bool isUsb() const { return vendorId.has_value(); }
};

// What a path names, as far as using it as a serial port goes.
enum class DeviceKind
{
    Missing,     // nothing is there
    Serial,      // a character device that is a terminal: a serial port or a pseudo-terminal
    RegularFile, // the rest cannot be a serial port
    Directory,
    Fifo,
    OtherDevice, // a device that is no terminal (/dev/null, a disk)
    Other        // a socket
};

// Why this user may not open a device that exists.
struct AccessDenial
{
    QString group; // the owning group, when its members may read and write the device: joining it helps
    QString owner; // otherwise the owning user, who alone may open it (root for most system ports)
};

class SerialBackend
{
public:
    virtual ~SerialBackend() = default;

    // True when a device exists at the path (it may still be in use).
    virtual bool exists(const QString &path) = 0;
    // What is at the path; a device the backend knows is a serial device.
    virtual DeviceKind deviceKind(const QString &path)
    {
        return exists(path) ? DeviceKind::Serial : DeviceKind::Missing;
    }
    // Opens the device for reading and writing, held by this program alone: whatever name another
    // holder opened it by, a second open fails as a port in use does (access denied). Nothing,
    // with the error code, when it cannot be opened.
    virtual std::unique_ptr<SerialLine> open(const QString &path, qint32 &error) = 0;
    // Waits up to ms for input or a hang-up on any of the lines, returning at once when some
    // arrives; with no lines it just waits.
    virtual void waitForInput(std::span<SerialLine *const> lines, int ms) = 0;
    // Waits until the line holds at least count bytes, and returns as soon as they are there,
    // or once the clock reaches deadlineMs. A reader that knows how much it waits for needs no
    // wake-up for every byte of it, nor a sleep that guesses when the last one comes. A line that
    // hung up or failed does not end the wait early (nothing more comes; the line watch tells);
    // a signal does.
    virtual void waitForBytes(SerialLine &line, qint64 count, qint64 deadlineMs) = 0;
    // Milliseconds on a clock that only moves forward: the time-outs of reads and replies.
    virtual qint64 clockMs() = 0;
    // The serial devices present, in a stable order.
    virtual QList<SerialDeviceInfo> devices() = 0;
    // Why this user has no right to open the device for reading and writing, judged with the
    // effective ids as an open would be; nothing when the device is missing or may be opened (a
    // device merely in use included).
    virtual std::optional<AccessDenial> accessDenial(const QString &path) = 0;
};

// The system's own ports (SystemSerial_posix.cpp: the tty devices through Qt SerialPort;
// SystemSerial_win32.cpp: the COM ports through the Win32 communications functions).
SerialBackend &systemSerialBackend();
// The backend in use: the system's ports unless another has been installed.
SerialBackend &serialBackend();
// Installs a backend (not owned); nullptr returns to the system's ports.
void setSerialBackend(SerialBackend *backend);
// A backend that goes away: the ports open on it are closed first (their lines refer to it), then
// the system's ports are back.
void releaseSerialBackend(SerialBackend *backend);

} // namespace comm
