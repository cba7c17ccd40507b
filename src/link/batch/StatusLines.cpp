/*
 * Builds the tab-separated status lines that a send prints and reads them back into a
 * DeviceStatus, so both directions must agree on the tag, the key words and the field order. The
 * builders go through line(), which cleans the fields, and apply() folds one received line at a
 * time into the status. Once the process has ended, completeStatus() supplies an outcome if no
 * result line did, and resultParts() turns the status into the text shown. The code keeps no state
 * between calls; it is all in the caller's DeviceStatus.
 */
#include "StatusLines.h"

#include <algorithm>

namespace statuslines {

namespace {

// A field never carries the separator or a line end.
QString field(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // The pair goes before the single characters so that it becomes one space; otherwise "a\r\nb"
    // would get two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString line(const QString &key, const QStringList &fields)
{
    QStringList parts{kTag, key};
    for (const QString &f : fields)
        parts << field(f);
    return parts.join(QLatin1Char('\t'));
}

// Indexed by the value of Outcome: resultLine() writes the word and apply() searches for it. The
// order must follow the enum, and the bound of 4 in apply() the length.
const char *const kOutcomeNames[] = {"written", "unchanged", "failed", "cancelled"};

} // namespace

QString stateLine(const QString &text)
{
    return line(QStringLiteral("state"), {text});
}

QString progressLine(int percent)
{
    return line(QStringLiteral("progress"), {QString::number(percent)});
}

QString blocksLine(int blocks)
{
    return line(QStringLiteral("blocks"), {QString::number(blocks)});
}

QString versionLine(const QString &version)
{
    return line(QStringLiteral("version"), {version});
}

QString backupLine(const QString &path)
{
    return line(QStringLiteral("backup"), {path});
}

QString resultLine(Outcome outcome, bool incomplete, const QString &cause)
{
    return line(QStringLiteral("result"),
                {QString::fromLatin1(kOutcomeNames[static_cast<int>(outcome)]),
                 incomplete ? QStringLiteral("incomplete") : QStringLiteral("whole"), cause});
}

bool apply(const QString &text, DeviceStatus &status)
{
    const QStringList parts = text.split(QLatin1Char('\t'));
    // A tag, a key and one value are the least a line can have. The value may be empty, but its
    // tab must be there.
    if (parts.size() < 3 || parts[0] != kTag)
        return false;
    const QString &key = parts[1];
    const QString &value = parts[2];
    if (key == QLatin1String("state")) {
        status.state = value;
    } else if (key == QLatin1String("progress")) {
        // Text that is not a number reads as 0, and 130 is held to 100.
        status.percent = std::clamp(value.toInt(), 0, 100);
    } else if (key == QLatin1String("blocks")) {
        status.blocksWritten = value.toInt();
    } else if (key == QLatin1String("version")) {
        status.version = value;
    } else if (key == QLatin1String("backup")) {
        status.backup = value;
    } else if (key == QLatin1String("result") && parts.size() >= 5) {
        status.finished = true;
        // Set before the search, so that an outcome word matching no name counts as a failure and
        // not as a success.
        status.outcome = Outcome::Failed;
        for (int i = 0; i < 4; ++i) {
            if (value == QLatin1String(kOutcomeNames[i]))
                status.outcome = static_cast<Outcome>(i);
        }
        status.incomplete = parts[3] == QLatin1String("incomplete");
        status.cause = parts[4];
    } else {
        return false;
    }
    return true;
}

void completeStatus(DeviceStatus &status, const SendEnd &end)
{
    // A result line already taken in wins, even if the process was killed or cancelled afterwards.
    if (status.finished)
        return;
    status.finished = true;
    status.outcome = end.cancelled ? Outcome::Cancelled : Outcome::Failed;
    if (end.failedToStart || (!end.saidStatus && !end.killed && !end.lastError.isEmpty())) {
        status.cause = end.lastError;
        return;
    }
    // Whatever the send said last was a step of the transfer, not why it stopped.
    status.cause = end.killed ? QStringLiteral("転送が途中で終わりました（書き込みのプログラムが強制終了されました）。")
                              : QStringLiteral("転送が途中で終わりました。");
    status.incomplete = status.blocksWritten > 0;
}

QString resultText(const DeviceStatus &status)
{
    const ResultParts parts = resultParts(status);
    return parts.head + parts.cause + parts.note;
}

ResultParts resultParts(const DeviceStatus &status)
{
    if (status.finished && status.outcome == Outcome::Written)
        return {QStringLiteral("書き込み完了"), {}, {}};
    if (status.finished && status.outcome == Outcome::Unchanged)
        return {QStringLiteral("変更なし"), {}, {}};
    // A status that is not finished also comes down to here and reads as a failure.
    ResultParts parts{QStringLiteral("失敗："), status.cause, {}};
    if (parts.cause.isEmpty())
        parts.cause = status.finished && status.outcome == Outcome::Cancelled
                          ? QStringLiteral("転送を中止しました。")
                          : QStringLiteral("設定内容の転送に失敗しました。");
    if (status.incomplete)
        parts.note = QStringLiteral("（本体の設定は書き込み途中です）");
    return parts;
}

} // namespace statuslines
