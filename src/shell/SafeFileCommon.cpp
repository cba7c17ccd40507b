/*
 * Builds the failures both platform sides report alike, and trims a log tail to whole lines.
 */
#include "SafeFileCommon.h"

namespace safefile {
namespace {

QString sizeText(qint64 bytes)
{
    // Only exact multiples get the larger unit, so no limit is rounded: 1048576 gives 1 MB, 1536
    // stays in bytes.
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB");
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QString::number(bytes / 1024) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" バイト");
}

} // namespace

bool fail(FileError *error, const FileError &what)
{
    if (error)
        *error = what;
    // Always false, so a bool caller can record the reason and return in one statement.
    return false;
}

FileError notRegular()
{
    return {kBadFileType, QStringLiteral("通常のファイルではありません（デバイスやパイプなど）。")};
}

FileError danglingLink()
{
    return {kBadFileType, QStringLiteral("リンク先のないシンボリック リンクです。")};
}

FileError tooLarge(qint64 limit)
{
    return {kFileTooLarge,
            QStringLiteral("ファイルが大きすぎます（読み込めるのは %1 までです）。").arg(sizeText(limit))};
}

QByteArray fromLineStart(QByteArray bytes, bool startsInsideAFile)
{
    // A tail that starts inside a line starts at the next one.
    if (startsInsideAFile) {
        const qsizetype end = bytes.indexOf('\n');
        // Without any line end the result is empty; "ne1\nline2\n" becomes "line2\n".
        bytes.remove(0, end < 0 ? bytes.size() : end + 1);
    }
    return bytes;
}

bool isNameTaken(const FileError &error)
{
    return error.code == kFileExists;
}

} // namespace safefile
