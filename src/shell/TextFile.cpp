#include "TextFile.h"

#include "Cp932.h"
#include "Win32Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUtf8StringView>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace textfile {
namespace {

void setError(FileError *error, int err, const QString &fallback)
{
    if (!error)
        return;
    error->code = Win32CodeFromErrno(err);
    QString text = Win32ErrorText(error->code);
    if (text.isEmpty())
        text = QString::fromLocal8Bit(std::strerror(err ? err : EIO));
    if (text.isEmpty())
        text = fallback;
    error->text = text;
}

// Opening a folder "succeeds" for QFile on Linux; the program treats a folder as no file.
bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

std::optional<QByteArray> readBytes(const QString &path, FileError *error)
{
    if (isFolder(path)) {
        setError(error, EISDIR, {});
        return std::nullopt;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, errno ? errno : ENOENT, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

QStringList decodeLines(const QByteArray &bytes)
{
    // Text of nothing but ASCII decodes alike in both codes, so validity alone decides here.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool utf8 = bom || QUtf8StringView(bytes).isValidUtf8();
    const QByteArrayView data = bom ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // The text is decoded whole and then split: CR and LF are never part of a longer character in
    // either code (a code page 932 lead byte before a line end decodes as the default character,
    // as it does at the end of a line of its own).
    const QString text = utf8 ? QString::fromUtf8(data) : cp932::decode(data);
    const QStringView view(text);
    QStringList lines;
    lines.reserve(data.count('\n') + data.count('\r') + 1);
    qsizetype start = 0;
    qsizetype cr = view.indexOf(u'\r');
    qsizetype lf = view.indexOf(u'\n');
    while (cr >= 0 || lf >= 0) {
        const qsizetype end = cr < 0 ? lf : (lf < 0 ? cr : qMin(cr, lf));
        lines.append(text.sliced(start, end - start));
        start = end + 1;
        // CR LF is one line end.
        if (end == cr && start == lf)
            ++start;
        if (cr >= 0 && cr < start)
            cr = view.indexOf(u'\r', start);
        if (lf >= 0 && lf < start)
            lf = view.indexOf(u'\n', start);
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

std::optional<QStringList> readLines(const QString &path, FileError *error)
{
    const std::optional<QByteArray> bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return decodeLines(*bytes);
}

QByteArray encodeLines(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() * 2 + 2;
    QByteArray out;
    out.reserve(size);
    for (const QString &line : lines) {
        cp932::appendEncoded(line, out);
        out += "\r\n";
    }
    return out;
}

bool writeLines(const QString &path, const QStringList &lines, FileError *error)
{
    if (isFolder(path)) {
        setError(error, EISDIR, {});
        return false;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(error, errno ? errno : EACCES, file.errorString());
        return false;
    }
    const QByteArray bytes = encodeLines(lines);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        setError(error, errno ? errno : EIO, file.errorString());
        return false;
    }
    return true;
}

bool writeLinesAtomic(const QString &path, const QStringList &lines, FileError *error)
{
    if (isFolder(path)) {
        setError(error, EISDIR, {});
        return false;
    }
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, errno ? errno : EACCES, file.errorString());
        return false;
    }
    const QByteArray bytes = encodeLines(lines);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        setError(error, errno ? errno : EIO, file.errorString());
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        setError(error, errno ? errno : EIO, file.errorString());
        return false;
    }
    // The rename is only durable once the folder entry is on disk.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool appendLine(const QString &path, const QString &line, FileError *error)
{
    if (isFolder(path)) {
        setError(error, EISDIR, {});
        return false;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        setError(error, errno ? errno : EACCES, file.errorString());
        return false;
    }
    const QByteArray bytes = cp932::encode(line) + "\r\n";
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        setError(error, errno ? errno : EIO, file.errorString());
        return false;
    }
    return true;
}

} // namespace textfile
