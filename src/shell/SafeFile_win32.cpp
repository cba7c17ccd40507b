// The file rules on Windows: CreateFileW with CREATE_NEW for new files, a new file written beside
// the target, flushed and moved over it with MoveFileExW (write-through) for a replace, LockFileEx
// around an append, and GetFileType to refuse what is no file on disk (a console, a pipe, a
// device name such as NUL or COM1).
#include "SafeFile.h"

#include "SafeFileCommon.h"
#include "Win32Errors.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#include <windows.h>

namespace safefile {
namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Windows' own words for a code the program's table lacks (a path that does not exist, a name
// too long, ...), so that no failure goes without a reason.
QString systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed() : QString();
    ::LocalFree(buffer);
    return text.isEmpty() ? QStringLiteral("エラー %1").arg(code) : text;
}

FileError lastError()
{
    const DWORD code = ::GetLastError();
    const qint32 value = static_cast<qint32>(code ? code : ERROR_GEN_FAILURE);
    const QString known = Win32ErrorText(value);
    return {value, known.isEmpty() ? systemMessage(static_cast<DWORD>(value)) : known};
}

bool failLast(FileError *error)
{
    return fail(error, lastError());
}

bool isFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows refuses a folder opened as a file as access denied; the program says what it is, with
// the same code as on Linux.
FileError aFolder()
{
    return {ERROR_ACCESS_DENIED, QStringLiteral("ファイルではなくフォルダーです。")};
}

// The names Windows keeps for its devices, in any folder and with any extension: CON, PRN, AUX,
// NUL, COM1 to COM9 and LPT1 to LPT9. A file of such a name would be the device.
bool isReservedName(const QString &path)
{
    const QString base = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList kNames = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                       QStringLiteral("NUL")};
    if (kNames.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    void reset(HANDLE handle)
    {
        close();
        m_handle = handle;
    }
    // Closes now; false when the close failed (a write the system delayed may fail here).
    bool close()
    {
        const bool closed = !valid() || ::CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

// Anything other than a file on disk: a console, a pipe, a device.
bool isDiskFile(HANDLE handle)
{
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

bool writeAll(HANDLE handle, QByteArrayView bytes, FileError *error)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(qMin<qsizetype>(left, 1 << 20));
        if (!::WriteFile(handle, data, chunk, &written, nullptr))
            return failLast(error);
        if (written == 0)
            return fail(error, {ERROR_DISK_FULL, Win32ErrorText(ERROR_DISK_FULL)});
        data += written;
        left -= written;
    }
    return true;
}

// Opens the regular file at path for reading, its size in size.
bool openRegularForReading(const QString &path, Handle &file, qint64 *size, FileError *error)
{
    if (isReservedName(path))
        return fail(error, notRegular());
    const DWORD attributes = ::GetFileAttributesW(nativePath(path).c_str());
    if (isFolder(attributes))
        return fail(error, aFolder());
    HANDLE handle = ::CreateFileW(nativePath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failLast(error);
    file.reset(handle);
    if (!isDiskFile(handle))
        return fail(error, notRegular());
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(handle, &length))
        return failLast(error);
    *size = length.QuadPart;
    return true;
}

bool readAt(HANDLE handle, char *into, qint64 count, qint64 offset, qint64 *got)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    if (!::ReadFile(handle, into, static_cast<DWORD>(qMin<qint64>(count, 1 << 20)), &n, &at) &&
        ::GetLastError() != ERROR_HANDLE_EOF)
        return false;
    *got = n;
    return true;
}

// The count bytes from offset on, fewer where the file ends sooner.
std::optional<QByteArray> readRange(HANDLE handle, qint64 offset, qint64 count, FileError *error)
{
    QByteArray bytes(static_cast<qsizetype>(count), '\0');
    qint64 have = 0;
    while (have < count) {
        qint64 got = 0;
        if (!readAt(handle, bytes.data() + have, count - have, offset + have, &got)) {
            failLast(error);
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += got;
    }
    bytes.truncate(static_cast<qsizetype>(have));
    return bytes;
}

// A name for the new file beside the target that nobody else uses.
QString temporaryName(const QString &target, int attempt)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(target);
    return info.dir().filePath(info.fileName() + QStringLiteral(".new-") +
                               QString::number(::GetCurrentProcessId()) + QLatin1Char('-') +
                               QString::number(counter++) + QLatin1Char('-') + QString::number(attempt));
}

// Creates a new file (never one that exists) and writes the bytes through to the disk.
bool writeNew(const QString &path, QByteArrayView bytes, FileError *error)
{
    HANDLE handle = ::CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS)
            return fail(error, {kFileExists, Win32ErrorText(kFileExists)});
        return failLast(error);
    }
    Handle file(handle);
    const bool written = writeAll(handle, bytes, error) && (::FlushFileBuffers(handle) || failLast(error));
    const bool closed = file.close() || (written && failLast(error));
    if (written && closed)
        return true;
    ::DeleteFileW(nativePath(path).c_str());
    return false;
}

std::optional<FileStamp> stampOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!isDiskFile(handle) || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // FILETIME counts 100 ns from 1601; the stamp counts nanoseconds from 1970.
    const auto ns = [](const FILETIME &t) {
        const qint64 ticks = (static_cast<qint64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        return (ticks - 116444736000000000LL) * 100;
    };
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.file = (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedNs = ns(info.ftLastWriteTime);
    stamp.changedNs = stamp.modifiedNs;
    return stamp;
}

} // namespace

FileError errorOf(int err)
{
    const qint32 code = Win32CodeFromErrno(err);
    return {code, Win32ErrorText(code)};
}

QString systemErrorText(int err)
{
    return Win32ErrorText(Win32CodeFromErrno(err));
}

std::optional<QByteArray> read(const QString &path, qint64 limit, FileError *error)
{
    Handle file;
    qint64 size = 0;
    if (!openRegularForReading(path, file, &size, error))
        return std::nullopt;
    if (size > limit) {
        fail(error, tooLarge(limit));
        return std::nullopt;
    }
    return readRange(file.get(), 0, size, error);
}

std::optional<QByteArray> readTail(const QString &path, qint64 limit, FileError *error)
{
    Handle file;
    qint64 size = 0;
    if (!openRegularForReading(path, file, &size, error))
        return std::nullopt;
    const qint64 from = qMax<qint64>(0, size - limit);
    const std::optional<QByteArray> bytes = readRange(file.get(), from, size - from, error);
    if (!bytes)
        return std::nullopt;
    return fromLineStart(*bytes, from > 0);
}

bool replace(const QString &path, QByteArrayView bytes, FileError *error, SpecialTarget special)
{
    if (isReservedName(path)) {
        if (special == SpecialTarget::WriteInto) {
            HANDLE handle = ::CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE)
                return failLast(error);
            Handle device(handle);
            return writeAll(handle, bytes, error);
        }
        return fail(error, notRegular());
    }
    const DWORD attributes = ::GetFileAttributesW(nativePath(path).c_str());
    if (isFolder(attributes))
        return fail(error, aFolder());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return fail(error, {ERROR_ACCESS_DENIED, Win32ErrorText(ERROR_ACCESS_DENIED)});

    QString temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryName(path, attempt);
        FileError failure;
        if (writeNew(temporary, bytes, &failure))
            break;
        if (!isNameTaken(failure) || attempt > 100)
            return fail(error, failure);
    }
    // The old file stays as it was until the new one is complete; the move replaces it in one step.
    if (!::MoveFileExW(nativePath(temporary).c_str(), nativePath(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const FileError failure = lastError();
        ::DeleteFileW(nativePath(temporary).c_str());
        return fail(error, failure);
    }
    return true;
}

bool createNew(const QString &path, QByteArrayView bytes, FileError *error)
{
    if (isReservedName(path))
        return fail(error, notRegular());
    if (isFolder(::GetFileAttributesW(nativePath(path).c_str())))
        return fail(error, aFolder());
    return writeNew(path, bytes, error);
}

bool append(const QString &path, QByteArrayView bytes, FileError *error, qint64 rotateAt)
{
    if (isReservedName(path))
        return fail(error, notRegular());
    if (isFolder(::GetFileAttributesW(nativePath(path).c_str())))
        return fail(error, aFolder());
    const auto open = [&path] {
        return ::CreateFileW(nativePath(path).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    Handle file(open());
    if (!file.valid())
        return failLast(error);
    if (!isDiskFile(file.get()))
        return fail(error, notRegular());
    // Other processes append to the same log: the lock keeps the look at the last byte, a move
    // aside and the write together.
    OVERLAPPED whole{};
    ::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file.get(), &size);
    if (rotateAt > 0 && size.QuadPart > 0 && size.QuadPart + bytes.size() > rotateAt) {
        const std::wstring older = nativePath(path + QStringLiteral(".1"));
        if (::MoveFileExW(nativePath(path).c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            file.reset(open());
            if (!file.valid())
                return failLast(error);
            ::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
            ::GetFileSizeEx(file.get(), &size);
        }
    }
    // A line that an earlier failure left without its end is ended first.
    QByteArray start;
    char last = '\n';
    qint64 got = 0;
    if (size.QuadPart > 0 && readAt(file.get(), &last, 1, size.QuadPart - 1, &got) && got == 1 && last != '\n')
        start = "\r\n";
    if (!writeAll(file.get(), start + QByteArray(bytes.data(), bytes.size()), error))
        return false;
    ::UnlockFileEx(file.get(), 0, MAXDWORD, MAXDWORD, &whole);
    return file.close() || failLast(error);
}

bool moveAside(const QString &path, QString *keptAs, FileError *error)
{
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".bak%1").arg(n);
        // Without MOVEFILE_REPLACE_EXISTING an earlier copy under the name is never replaced.
        if (::MoveFileExW(nativePath(path).c_str(), nativePath(target).c_str(), MOVEFILE_WRITE_THROUGH)) {
            if (keptAs)
                *keptAs = target;
            return true;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            return failLast(error);
    }
    return fail(error, {kFileExists, Win32ErrorText(kFileExists)});
}

bool createFolder(const QString &path, FileError *error)
{
    if (!::CreateDirectoryW(nativePath(path).c_str(), nullptr)) {
        if (::GetLastError() == ERROR_ALREADY_EXISTS)
            return fail(error, {kFileExists, Win32ErrorText(kFileExists)});
        return failLast(error);
    }
    return true;
}

bool nameTaken(const QString &path)
{
    return ::GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool sameFile(const QString &a, const QString &b)
{
    const auto identity = [](const QString &path) -> std::optional<std::pair<quint64, quint64>> {
        Handle file(::CreateFileW(nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info))
            return std::nullopt;
        return std::pair<quint64, quint64>{info.dwVolumeSerialNumber,
                                           (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    };
    const auto ia = identity(a);
    const auto ib = identity(b);
    return ia && ib && *ia == *ib;
}

std::optional<FileStamp> stampOf(const QString &path)
{
    if (isReservedName(path))
        return std::nullopt;
    Handle file(::CreateFileW(nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return std::nullopt;
    return stampOfHandle(file.get());
}

} // namespace safefile
