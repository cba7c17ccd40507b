// Whole-file reads and writes that either happen or say they did not. A write never leaves a
// half-written or emptied file behind: a replaced file stays as it was until the new one is
// complete on disk. Nothing that is not a regular file is replaced, and input is read only from
// regular files of a bounded size, so a device or a pipe in the place of a file gets a message
// instead of an endless read.
#pragma once

#include "TextFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace safefile {

// What a text file the program reads may hold at most. Settings files are a few KB and the
// largest file the program reads, DEFAULT.CFG, about ten.
constexpr qint64 kTextFileLimit = 1024 * 1024;

// What a target that is a character device or a pipe gets: a refusal, or the bytes written into
// it as `cat` would (only where the user named the output, as a command's output file).
enum class SpecialTarget { Refuse, WriteInto };

// The bytes of the regular file at path, at most limit of them. A folder, a device, a pipe or a
// larger file is refused with the reason in error; nothing blocks on a pipe without a writer.
std::optional<QByteArray> read(const QString &path, qint64 limit = kTextFileLimit, FileError *error = nullptr);

// Replaces the file at path with bytes: a new file beside it is written, synced and moved over the
// old one in one step, and the folder synced. A symbolic link to a file replaces the file it
// points at; a link to nothing is refused rather than followed to create a file elsewhere.
bool replace(const QString &path, QByteArrayView bytes, FileError *error = nullptr,
             SpecialTarget special = SpecialTarget::Refuse);

// Creates the file at path with bytes and syncs it. Fails with code 80 (the file exists) when
// anything, a link to nothing included, already has the name; a file that could not be completed
// is removed.
bool createNew(const QString &path, QByteArrayView bytes, FileError *error = nullptr);

// Appends bytes to the regular file at path, creating it when missing, in one O_APPEND write, so
// that processes appending to one log at once never write over each other's lines. A write that
// fails is reported and leaves at most its own partial line, which the next append ends first.
// A file that would pass rotateAt bytes (0: never) is first moved to path.1, replacing an older
// one, and a new file begun: logs stay bounded.
bool append(const QString &path, QByteArrayView bytes, FileError *error = nullptr, qint64 rotateAt = 0);

// The largest a log grows before it is moved aside (see append): this and the one before it.
constexpr qint64 kLogLimit = 10 * 1024 * 1024;

// The last limit bytes of the regular file at path, from the first line that begins within them:
// the tail of a log of any size.
std::optional<QByteArray> readTail(const QString &path, qint64 limit, FileError *error = nullptr);

// Moves the file at path out of the way, to the first free name of path.bak, path.bak2, ...; that
// name in keptAs. Nothing is ever replaced.
bool moveAside(const QString &path, QString *keptAs, FileError *error = nullptr);

// Creates the folder at path; fails, as createNew does, when anything already has the name.
bool createFolder(const QString &path, FileError *error = nullptr);

// Anything at the path, a link to nothing included.
bool nameTaken(const QString &path);

// True when both paths name the same existing file (whatever names lead to it).
bool sameFile(const QString &a, const QString &b);

// When and how a regular file was last changed, as the file system tells it: the file itself
// (device and inode on Linux, volume and file index on Windows), its size and its times in
// nanoseconds since 1970. Two stamps are equal when the file is the same one, unchanged.
struct FileStamp
{
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the regular file at path (a link is followed); nothing for anything else.
std::optional<FileStamp> stampOf(const QString &path);

// Whether a failed operation reported that the name was taken (createNew's "the file exists").
bool isNameTaken(const FileError &error);

// The error of a POSIX errno value: its Win32 code and a Japanese text.
FileError errorOf(int err);

// The Japanese text of a POSIX errno value for messages about files: the common ones in words of
// their own, the rest as their Win32 text.
QString systemErrorText(int err);

} // namespace safefile
