/*
 * Prints one of two log files as decoded text, optionally only its last lines. The arguments are
 * checked first, then at most a fixed number of bytes is read from the end of the file, and the
 * line count is applied to that tail. Notices go to standard error, so standard output carries log
 * lines only.
 */
#include "LogCommand.h"

#include "ComuniStatus.h"
#include "Console.h"
#include "ExitStatus.h"
#include "SafeFile.h"
#include "SysLog.h"
#include "TextFile.h"

#include <QFileInfo>

namespace {
const QString kLines = QStringLiteral("n");
const QString kSystem = QStringLiteral("system");
const QString kTransfer = QStringLiteral("transfer");
} // namespace

QString LogCommand::description() const
{
    return QStringLiteral("SYSTEM.LOG（system、省略時）または転送LOG.TXT（transfer）を UTF-8 で表示します。"
                          "ファイルはそのままです。");
}

QList<QCommandLineOption> LogCommand::options() const
{
    return {QCommandLineOption(kLines, QStringLiteral("最後の N 行だけを表示する"), QStringLiteral("N"))};
}

int LogCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 0, 1))
        return *end;

    const QString kind = parser.positionalArguments().value(0, kSystem);
    QString path;
    if (kind == kSystem)
        path = GetSysLogPath();
    else if (kind == kTransfer)
        path = TransferLogPath();
    else
        return usageError(QStringLiteral("ログの種類は system か transfer で指定して下さい: ") + kind);

    // -1 stands for no -n option. It cannot collide with a given value, since negative counts are
    // refused below.
    qsizetype last = -1;
    if (parser.isSet(kLines)) {
        bool ok = false;
        last = parser.value(kLines).toLongLong(&ok);
        if (!ok || last < 0)
            return usageError(QStringLiteral("-n には 0 以上の行数を指定して下さい: ") +
                              parser.value(kLines));
    }

    if (!QFileInfo::exists(path)) {
        console::err(QStringLiteral("ログファイルはまだありません: ") + path);
        return exitstatus::Failed;
    }
    // A log is bounded as it is written, but one from before, or copied in, may be larger: its
    // tail is shown, never a refusal.
    FileError error;
    const std::optional<QByteArray> tail = safefile::readTail(path, safefile::kLogLimit, &error);
    if (!tail) {
        console::err(QStringLiteral("ログファイルを読めませんでした: ") + path + QStringLiteral("\n") +
                     error.text.trimmed());
        return exitstatus::Failed;
    }
    // The size is compared with what was read, so the notice appears only when older bytes were
    // left out.
    if (QFileInfo(path).size() > tail->size())
        console::err(QStringLiteral("ログの最後の %1 MB だけを表示します（古い行は省きました）。")
                         .arg(safefile::kLogLimit / (1024 * 1024)));
    const QStringList lines = textfile::decodeLines(*tail);
    // With 10 lines and -n 3, mid(7) keeps the last three. -n 0 gives an empty list, and a count
    // of 10 or more shows everything that was read.
    const QStringList shown = last >= 0 && last < lines.size() ? lines.mid(lines.size() - last) : lines;
    // Without this check an empty result would still be handed to the console as a line.
    if (!shown.isEmpty())
        console::out(shown.join(QLatin1Char('\n')));
    return exitstatus::Done;
}
