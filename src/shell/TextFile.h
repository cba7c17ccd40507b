// Reading and writing the program's text files: code page 932 with CR LF line ends.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Why a file operation failed: the Win32 code of the failure and a text to show the user.
struct FileError
{
    qint32 code = 0;
    QString text;
};

namespace textfile {

// The file's lines without their line ends. CR LF, a lone CR and a lone LF each end a line; a last
// line without a line end is read too, and a file that ends with a line end has no empty line
// after it. Empty optional when the file cannot be read (error filled when given): besides a
// missing or unreadable file, anything that is not a regular file, or larger than
// safefile::kTextFileLimit.
// The program writes code page 932, but a file written by a Linux editor or script is UTF-8:
// a file that starts with a UTF-8 byte-order mark, or that is valid UTF-8 and holds non-ASCII
// text, is read as UTF-8. (Japanese text in code page 932 is never valid UTF-8.)
std::optional<QStringList> readLines(const QString &path, FileError *error = nullptr);

// The lines of a file's bytes, decoded as readLines decodes them.
QStringList decodeLines(const QByteArray &bytes);

// The file's raw bytes, or an empty optional when it cannot be read (as readLines).
std::optional<QByteArray> readBytes(const QString &path, FileError *error = nullptr);

// Writes every line followed by CR LF, replacing the file as writeLinesAtomic does. False when it
// cannot be written; the old file is then as it was.
bool writeLines(const QString &path, const QStringList &lines, FileError *error = nullptr);

// Writes the lines to a temporary file beside the target, syncs it and moves it over the target in
// one step, then syncs the folder: the old file stays whole until the new one is complete on disk.
// A target that is not a regular file is refused.
bool writeLinesAtomic(const QString &path, const QStringList &lines, FileError *error = nullptr);

// Appends the line and CR LF to a log, creating the file when missing. A failed append is reported
// and leaves at most its own partial line; a log that would pass safefile::kLogLimit is moved to
// path.1 first. A target that is not a regular file is refused.
bool appendLine(const QString &path, const QString &line, FileError *error = nullptr);

// The lines as written to disk: each line in code page 932 followed by CR LF.
QByteArray encodeLines(const QStringList &lines);

} // namespace textfile
