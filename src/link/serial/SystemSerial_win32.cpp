// The system's serial ports on Windows: the COM ports through the Win32 communications functions.
// A port is opened by its device name (\\.\COM3) for this program alone, as Windows always opens
// a COM port: a second open fails with access denied, which the serial layer reports as a port
// in use. Reads never block: the port's time-outs make ReadFile return what has come.
#include "SerialBackend.h"

#include "mdlComm.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#include <windows.h>

#include <mmsystem.h>

namespace comm {

namespace {

constexpr qint32 kErrorFileNotFound = ERROR_FILE_NOT_FOUND;
// What the driver keeps for the program in each direction.
constexpr DWORD kQueueSize = 64 * 1024;
// A byte's time on the line at 9600 baud: a start bit, eight data bits and a stop bit.
constexpr qint64 kByteTimeNs = 10 * 1000000000LL / 9600;
// The longest sleep of a wait: a cancel (Ctrl+C, the window's button) is seen within it.
constexpr qint64 kLongestSleepMs = 20;

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// "COM3" for "\\.\COM3" and for "COM3"; "" for a path that names no COM port.
QString comName(const QString &path)
{
    QString name = path;
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    if (name.size() < 4 || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return {};
    bool ok = false;
    name.mid(3).toUInt(&ok);
    return ok ? name.toUpper() : QString();
}

BYTE parityOf(Parity parity)
{
    switch (parity) {
    case Parity::Odd:
        return ODDPARITY;
    case Parity::Even:
        return EVENPARITY;
    case Parity::Mark:
        return MARKPARITY;
    case Parity::Space:
        return SPACEPARITY;
    case Parity::None:
        break;
    }
    return NOPARITY;
}

BYTE stopBitsOf(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::OneAndHalf:
        return ONE5STOPBITS;
    case StopBits::Two:
        return TWOSTOPBITS;
    case StopBits::One:
        break;
    }
    return ONESTOPBIT;
}

void sleepMs(qint64 ms)
{
    if (ms > 0)
        ::Sleep(static_cast<DWORD>(std::min(ms, kLongestSleepMs)));
}

class Win32SerialLine final : public SerialLine
{
public:
    // While a port is open the system's timer runs at a millisecond, so that the waits for a
    // reply, which look at the line every millisecond or so, are not stretched to the timer's
    // default 15.6 ms.
    Win32SerialLine(HANDLE handle, bool hasModemLines) : m_handle(handle), m_hasModemLines(hasModemLines)
    {
        ::timeBeginPeriod(1);
    }
    ~Win32SerialLine() override
    {
        ::CloseHandle(m_handle);
        ::timeEndPeriod(1);
    }
    Win32SerialLine(const Win32SerialLine &) = delete;
    Win32SerialLine &operator=(const Win32SerialLine &) = delete;

    bool hasModemLines() const override { return m_hasModemLines; }
    // A COM port has no far side that hangs up; an adapter pulled out fails its next call.
    bool hungUp() override { return m_failed; }
    bool readFailed() override { return m_failed; }

    std::optional<qint64> pending(qint32 &error) override
    {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(m_handle, &errors, &status)) {
            error = static_cast<qint32>(::GetLastError());
            m_failed = true;
            return std::nullopt;
        }
        return static_cast<qint64>(status.cbInQue);
    }

    qint64 read(std::span<quint8> buffer) override
    {
        DWORD taken = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(buffer.size(), kQueueSize));
        if (!::ReadFile(m_handle, buffer.data(), wanted, &taken, nullptr)) {
            m_failed = true;
            return -1;
        }
        return static_cast<qint64>(taken);
    }

    Written write(const QByteArray &bytes, int timeoutMs, qint32 &error) override
    {
        COMMTIMEOUTS timeouts = readTimeouts();
        timeouts.WriteTotalTimeoutConstant = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0;
        if (!::SetCommTimeouts(m_handle, &timeouts)) {
            error = static_cast<qint32>(::GetLastError());
            return Written::NotStarted;
        }
        DWORD written = 0;
        if (!::WriteFile(m_handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            error = static_cast<qint32>(::GetLastError());
            if (written == 0)
                return Written::NotStarted;
            ::PurgeComm(m_handle, PURGE_TXABORT | PURGE_TXCLEAR);
            return Written::Failed;
        }
        // A write the time-out cut short counts as done, as Windows reports it.
        return Written::Done;
    }

    bool configure(const LineSettings &line, qint32 &error) override
    {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(m_handle, &dcb)) {
            error = static_cast<qint32>(::GetLastError());
            return false;
        }
        dcb.BaudRate = static_cast<DWORD>(line.baudRate);
        dcb.ByteSize = static_cast<BYTE>(line.dataBits);
        dcb.Parity = parityOf(line.parity);
        dcb.StopBits = stopBitsOf(line.stopBits);
        dcb.fBinary = TRUE;
        dcb.fParity = line.parity != Parity::None;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        if (!::SetCommState(m_handle, &dcb)) {
            error = static_cast<qint32>(::GetLastError());
            return false;
        }
        return true;
    }

    bool purge(bool input, bool output, qint32 &error) override
    {
        DWORD flags = 0;
        if (input)
            flags |= PURGE_RXABORT | PURGE_RXCLEAR;
        if (output)
            flags |= PURGE_TXABORT | PURGE_TXCLEAR;
        if (flags == 0 || ::PurgeComm(m_handle, flags))
            return true;
        error = static_cast<qint32>(::GetLastError());
        return false;
    }

    std::optional<ModemLines> modemLines(qint32 &error) override
    {
        if (!m_hasModemLines)
            return ModemLines{!m_failed, !m_failed, false, false};
        DWORD status = 0;
        if (!::GetCommModemStatus(m_handle, &status)) {
            error = static_cast<qint32>(::GetLastError());
            return std::nullopt;
        }
        return ModemLines{(status & MS_CTS_ON) != 0, (status & MS_DSR_ON) != 0, (status & MS_RING_ON) != 0,
                          (status & MS_RLSD_ON) != 0};
    }

    bool setSignal(qint32 function) override
    {
        switch (function) {
        case SETRTS:
        case CLRRTS:
        case SETDTR:
        case CLRDTR:
            return ::EscapeCommFunction(m_handle, static_cast<DWORD>(function)) != 0;
        default:
            return false;
        }
    }

    // Reads return at once with what has come.
    static COMMTIMEOUTS readTimeouts()
    {
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        return timeouts;
    }

private:
    HANDLE m_handle;
    bool m_hasModemLines;
    bool m_failed = false;
};

class SystemSerialBackend final : public SerialBackend
{
public:
    SystemSerialBackend() { m_clock.start(); }

    bool exists(const QString &path) override
    {
        const QString name = comName(path);
        if (name.isEmpty())
            return QFileInfo::exists(path);
        wchar_t target[512];
        return ::QueryDosDeviceW(wide(name).c_str(), target, 512) != 0;
    }

    DeviceKind deviceKind(const QString &path) override
    {
        if (!comName(path).isEmpty())
            return exists(path) ? DeviceKind::Serial : DeviceKind::Missing;
        const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return DeviceKind::Missing;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return DeviceKind::Directory;
        return DeviceKind::RegularFile;
    }

    std::unique_ptr<SerialLine> open(const QString &path, qint32 &error) override
    {
        const QString name = comName(path);
        if (name.isEmpty()) {
            error = kErrorFileNotFound;
            return nullptr;
        }
        const std::wstring device = L"\\\\.\\" + wide(name);
        HANDLE handle = ::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = static_cast<qint32>(::GetLastError());
            return nullptr;
        }
        ::SetupComm(handle, kQueueSize, kQueueSize);
        COMMTIMEOUTS timeouts = Win32SerialLine::readTimeouts();
        if (!::SetCommTimeouts(handle, &timeouts)) {
            error = static_cast<qint32>(::GetLastError());
            ::CloseHandle(handle);
            return nullptr;
        }
        // A port whose driver cannot tell its modem lines (a pseudo-terminal under Wine) has none.
        DWORD status = 0;
        const bool hasModemLines = ::GetCommModemStatus(handle, &status) != 0;
        return std::make_unique<Win32SerialLine>(handle, hasModemLines);
    }

    void waitForInput(std::span<SerialLine *const> lines, int ms) override
    {
        const qint64 deadline = m_clock.elapsed() + ms;
        for (;;) {
            for (SerialLine *line : lines) {
                qint32 error = 0;
                if (!line)
                    continue;
                const std::optional<qint64> waiting = line->pending(error);
                if (!waiting || *waiting > 0)
                    return;
            }
            const qint64 left = deadline - m_clock.elapsed();
            if (left <= 0)
                return;
            sleepMs(std::min<qint64>(left, 1));
        }
    }

    void waitForBytes(SerialLine &line, qint64 count, qint64 deadlineMs) override
    {
        // The rest of a reply that is coming needs its time on the line; before it comes, the
        // line is looked at every millisecond or so.
        for (;;) {
            qint32 error = 0;
            const std::optional<qint64> waiting = line.pending(error);
            if (waiting && *waiting >= count)
                return;
            const qint64 left = deadlineMs - m_clock.elapsed();
            if (left <= 0)
                return;
            if (!waiting) {
                sleepMs(left);
                continue;
            }
            const qint64 restMs = (count - *waiting) * kByteTimeNs / 1000000;
            sleepMs(std::clamp<qint64>(restMs, 1, left));
        }
    }

    qint64 clockMs() override { return m_clock.elapsed(); }

    // The COM ports the system lists (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: the driver's device
    // name and the port's name), in the order of their numbers.
    QList<SerialDeviceInfo> devices() override
    {
        QList<SerialDeviceInfo> list;
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return list;
        for (DWORD index = 0;; ++index) {
            wchar_t valueName[256];
            DWORD nameLength = 256;
            wchar_t data[256];
            DWORD dataBytes = sizeof data;
            DWORD type = 0;
            const LONG result = ::RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                                reinterpret_cast<BYTE *>(data), &dataBytes);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result != ERROR_SUCCESS || type != REG_SZ)
                continue;
            SerialDeviceInfo info;
            const QString port = QString::fromWCharArray(data, static_cast<int>(dataBytes / sizeof(wchar_t)))
                                     .section(QChar(u'\0'), 0, 0);
            info.path = QStringLiteral("\\\\.\\") + port;
            info.description = QString::fromWCharArray(valueName, static_cast<int>(nameLength));
            list.append(info);
        }
        ::RegCloseKey(key);
        std::sort(list.begin(), list.end(), [](const SerialDeviceInfo &a, const SerialDeviceInfo &b) {
            return comName(a.path).mid(3).toUInt() < comName(b.path).mid(3).toUInt();
        });
        return list;
    }

    // Windows gives no user rights on a COM port: a port that cannot be opened is in use.
    std::optional<AccessDenial> accessDenial(const QString &) override { return std::nullopt; }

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
