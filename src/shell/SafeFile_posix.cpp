// The file rules on Linux: POSIX calls, with fsync, O_EXCL, flock and renameat2.
#include "SafeFile.h"

#include "SafeFileCommon.h"
#include "Win32Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {
namespace {

bool failErrno(FileError *error, int err)
{
    return fail(error, errorOf(err ? err : EIO));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Writes every byte, going on after a short write and an interrupted call.
bool writeAll(int fd, QByteArrayView bytes, FileError *error)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(error, errno);
        }
        if (n == 0)
            return failErrno(error, ENOSPC);
        data += n;
        left -= n;
    }
    return true;
}

// fsync, where the file system offers it: its failure means the data is not on disk.
bool syncFile(int fd, FileError *error)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == EROFS || errno == ENOTSUP)
            return true; // a file that cannot be synced (a device, some special file systems)
        return failErrno(error, errno);
    }
    return true;
}

bool closeChecked(int fd, FileError *error)
{
    // close is not retried after EINTR on Linux: the descriptor is gone either way.
    if (::close(fd) != 0 && errno != EINTR)
        return failErrno(error, errno);
    return true;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes into a character device or a pipe the user named, as `cat` would. A pipe without a
// reader fails at once rather than waiting for one.
bool writeInto(const QString &path, QByteArrayView bytes, FileError *error)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO)
            return fail(error, {kBadFileType, QStringLiteral("読み手のいないパイプには書き込めません。")});
        return failErrno(error, errno);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool written = writeAll(fd, bytes, error);
    return closeChecked(fd, written ? error : nullptr) && written;
}

// A name for the new file beside the target that nobody else uses.
QString temporaryName(const QString &target, int attempt)
{
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(target);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".new-") +
                               QString::number(::getpid()) + QLatin1Char('-') + QString::number(counter++) +
                               QLatin1Char('-') + QString::number(attempt));
}

} // namespace

FileError errorOf(int err)
{
    return {Win32CodeFromErrno(err), systemErrorText(err)};
}

QString systemErrorText(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクに十分な空き領域がありません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスは拒否されました。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイル システムには書き込めません。");
    case ENOENT:
        return QStringLiteral("指定されたファイルまたはフォルダーが見つかりません。");
    case EISDIR:
        return QStringLiteral("ファイルではなくフォルダーです。");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダーでないものがあります。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case EIO:
        return QStringLiteral("ディスクまたはデバイスの読み書きでエラーが起きました。");
    case EEXIST:
        return QStringLiteral("ファイルが存在します。");
    case ELOOP:
        return QStringLiteral("シンボリック リンクをたどれません。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルは使用中です。");
    default:
        break;
    }
    const qint32 code = Win32CodeFromErrno(err);
    if (code != 1) {
        const QString text = Win32ErrorText(code);
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("システム エラー（") + QString::fromLocal8Bit(std::strerror(err)) +
           QStringLiteral("）");
}


// Opens the regular file at path for reading, its size in size; -1 with the reason otherwise.
// Non-blocking, so that opening a pipe does not wait for a writer; a regular file ignores it.
static int openRegularForReading(const QString &path, qint64 *size, FileError *error)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failErrno(error, errno);
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        fail(error, S_ISDIR(st.st_mode) ? errorOf(EISDIR) : (st.st_mode ? notRegular() : errorOf(err)));
        return -1;
    }
    *size = st.st_size;
    return fd;
}

std::optional<QByteArray> read(const QString &path, qint64 limit, FileError *error)
{
    qint64 size = 0;
    const int fd = openRegularForReading(path, &size, error);
    if (fd < 0)
        return std::nullopt;
    if (size > limit) {
        ::close(fd);
        fail(error, tooLarge(limit));
        return std::nullopt;
    }
    // The size may change while the file is read: never more than the limit.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(qMin<qint64>(size, limit) + 1));
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit)
                break;
            bytes.resize(qMin<qint64>(have * 2 + 1, limit + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            failErrno(error, err);
            return std::nullopt;
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > limit) {
        fail(error, tooLarge(limit));
        return std::nullopt;
    }
    bytes.truncate(have);
    return bytes;
}

std::optional<QByteArray> readTail(const QString &path, qint64 limit, FileError *error)
{
    qint64 size = 0;
    const int fd = openRegularForReading(path, &size, error);
    if (fd < 0)
        return std::nullopt;
    const qint64 from = qMax<qint64>(0, size - limit);
    QByteArray bytes(static_cast<qsizetype>(size - from), '\0');
    qsizetype have = 0;
    while (have < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have), from + have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            failErrno(error, err);
            return std::nullopt;
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    bytes.truncate(have);
    return fromLineStart(bytes, from > 0);
}

bool replace(const QString &path, QByteArrayView bytes, FileError *error, SpecialTarget special)
{
    QString target = path;
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st
    {
    };
    if (::lstat(nativePath(path).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // A link to a file stays a link: the file it points at is replaced.
            if (::stat(nativePath(path).constData(), &st) != 0) {
                if (errno == ENOENT)
                    return fail(error, danglingLink());
                return failErrno(error, errno);
            }
            if (S_ISREG(st.st_mode)) {
                target = QFileInfo(path).canonicalFilePath();
                if (target.isEmpty())
                    return failErrno(error, ENOENT);
            }
        }
        if (S_ISDIR(st.st_mode))
            return failErrno(error, EISDIR);
        if (!S_ISREG(st.st_mode)) {
            // Opened by the name given: /dev/stdout leads through /proc to a pipe that has no
            // name of its own.
            if (special == SpecialTarget::WriteInto && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
                return writeInto(path, bytes, error);
            return fail(error, notRegular());
        }
        mode = st.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        return failErrno(error, errno);
    }

    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporaryName(target, attempt);
        fd = ::open(nativePath(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    keepMode ? 0600 : 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            return failErrno(error, errno);
    }
    const QByteArray temporaryNative = nativePath(temporary);
    auto discard = [&](int err) {
        ::unlink(temporaryNative.constData());
        return err ? failErrno(error, err) : false;
    };
    // The replaced file keeps its permissions; a new one gets what the umask leaves of 0666.
    if (keepMode && ::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        return discard(err);
    }
    if (!writeAll(fd, bytes, error) || !syncFile(fd, error)) {
        ::close(fd);
        return discard(0);
    }
    if (!closeChecked(fd, error))
        return discard(0);
    if (::rename(temporaryNative.constData(), nativePath(target).constData()) != 0)
        return discard(errno);
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool createNew(const QString &path, QByteArrayView bytes, FileError *error)
{
    // O_EXCL fails on any name that exists, a link to nothing included: such a link is never
    // followed to create its target.
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return fail(error, {kFileExists, systemErrorText(EEXIST)});
        return failErrno(error, errno);
    }
    if (!writeAll(fd, bytes, error) || !syncFile(fd, error)) {
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    if (!closeChecked(fd, error)) {
        ::unlink(native.constData());
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool append(const QString &path, QByteArrayView bytes, FileError *error, qint64 rotateAt)
{
    const QByteArray native = nativePath(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return fail(error, danglingLink());
    // Read access lets the last byte be looked at (see below); a file only writable is appended
    // to all the same.
    int fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ENXIO)
            return fail(error, notRegular());
        return failErrno(error, errno);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        return S_ISDIR(st.st_mode) ? failErrno(error, EISDIR) : (st.st_mode ? fail(error, notRegular()) : failErrno(error, err));
    }
    // Other processes append to the same log (the sends of a batch share SYSTEM.LOG), so a failed
    // write is never rolled back by cutting the file: that would take their lines with it. A line
    // that an earlier failure left without its end is ended first, so this one starts on its own.
    // The lock keeps the look at the last byte and the write together: another process's line
    // cut short in between would otherwise run into this one. A file system without locks still
    // gets the write.
    ::flock(fd, LOCK_EX);
    // A log past its bound is moved to path.1 (an older one there goes) and a new one begun, so a
    // log written for years never fills the disk. Another process waiting for the lock writes its
    // line into the moved file: it is kept there.
    if (rotateAt > 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size + bytes.size() > rotateAt) {
        const QByteArray older = nativePath(path + QStringLiteral(".1"));
        if (::rename(native.constData(), older.constData()) == 0) {
            ::close(fd);
            fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0)
                fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0)
                return failErrno(error, errno);
            ::flock(fd, LOCK_EX);
        }
    }
    QByteArray start;
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        start = "\r\n";
    if (!writeAll(fd, start + QByteArray(bytes.data(), bytes.size()), error)) {
        ::close(fd);
        return false;
    }
    return closeChecked(fd, error);
}

bool moveAside(const QString &path, QString *keptAs, FileError *error)
{
    const QByteArray from = nativePath(path);
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".bak%1").arg(n);
        const QByteArray to = nativePath(target);
        // RENAME_NOREPLACE: an earlier copy under the name is never replaced either.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            syncFolder(QFileInfo(path).absolutePath());
            if (keptAs)
                *keptAs = target;
            return true;
        }
        if (errno != EEXIST)
            return failErrno(error, errno);
    }
    return failErrno(error, EEXIST);
}

bool createFolder(const QString &path, FileError *error)
{
    if (::mkdir(nativePath(path).constData(), 0777) != 0)
        return failErrno(error, errno);
    return true;
}

bool nameTaken(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    if (::stat(nativePath(a).constData(), &sa) != 0 || ::stat(nativePath(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(nativePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec &t) { return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
                     ns(st.st_mtim), ns(st.st_ctim)};
}

} // namespace safefile
