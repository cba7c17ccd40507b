// What the two sides of the file rules (SafeFile_posix.cpp, SafeFile_win32.cpp) share: the
// failures that have no system error of their own, and how a tail starts.
#pragma once

#include "SafeFile.h"

namespace safefile {

// Win32 codes of the failures that have no errno of their own.
constexpr qint32 kBadFileType = 222;  // ERROR_BAD_FILE_TYPE
constexpr qint32 kFileTooLarge = 223; // ERROR_FILE_TOO_LARGE
constexpr qint32 kFileExists = 80;    // ERROR_FILE_EXISTS

// Fills error when given; false.
bool fail(FileError *error, const FileError &what);
// A device, a pipe or anything else that is not a regular file.
FileError notRegular();
// A link whose target does not exist.
FileError danglingLink();
// A file larger than the limit of a read.
FileError tooLarge(qint64 limit);
// The bytes of a tail read from an offset past the start: from its first whole line.
QByteArray fromLineStart(QByteArray bytes, bool startsInsideAFile);

} // namespace safefile
