#include "BatchCommand.h"

#include "BatchPlan.h"
#include "BatchReport.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Globals.h"
#include "InterruptWatcher.h"
#include "PortAssignment.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "RecordAsShown.h"
#include "SafeFile.h"
#include "SerialBackend.h"
#include "StatusLines.h"
#include "SysLog.h"
#include "TextFile.h"
#include "ValidateCommand.h"
#include "Validation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

const QString kReport = QStringLiteral("report");
const QString kIgnoreErrors = QStringLiteral("ignore-errors");

struct Row
{
    PlanEntry entry;
    QString variant;
    QString usbSerial;
    QString logPath;
    statuslines::DeviceStatus status;
    std::unique_ptr<QProcess> process;
    QByteArray pending; // standard output not yet ended by a line end
    QString lastError;  // the last line the send said on standard error
    QDateTime start;
    QElapsedTimer clock;
    double seconds = 0;
    bool running = false;
    QString shownLine; // the line last shown for it

    QString fileName() const { return QFileInfo(entry.settingsPath).fileName(); }
};

void writeErr(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

QString rowLine(const Row &row)
{
    QString state = row.status.finished ? statuslines::resultText(row.status) : row.status.state;
    QString line = row.entry.portText + QLatin1Char(' ') + row.fileName() + QLatin1Char(' ') + state;
    if (row.running && !row.status.finished)
        line += QStringLiteral(" %1%").arg(row.status.percent);
    return line;
}

// The ports' lines: on a terminal one line per device rewritten in place, otherwise a line for
// each change, prefixed with the port.
class Display
{
public:
    explicit Display(std::vector<Row> &rows) : m_rows(rows), m_terminal(::isatty(STDERR_FILENO) == 1) {}

    void changed(Row &row)
    {
        if (m_terminal) {
            m_dirty = true;
            return;
        }
        const QString line = rowLine(row);
        if (line == row.shownLine)
            return;
        row.shownLine = line;
        writeErr((line + QLatin1Char('\n')).toUtf8());
    }

    // Redraws the terminal's lines when something changed.
    void refresh()
    {
        if (!m_terminal || !m_dirty)
            return;
        m_dirty = false;
        QByteArray bytes;
        if (m_drawn)
            bytes += QByteArray("\x1b[") + QByteArray::number(m_rows.size()) + "A";
        for (const Row &row : m_rows)
            bytes += "\r" + rowLine(row).toUtf8() + "\x1b[K\n";
        m_drawn = true;
        writeErr(bytes);
    }

private:
    std::vector<Row> &m_rows;
    bool m_terminal;
    bool m_dirty = true;
    bool m_drawn = false;
};

// The --program-folder options cv7f-tool was started with: each send works in the same folder.
QStringList programFolderArguments()
{
    const QStringList all = QCoreApplication::arguments().mid(1);
    QStringList kept;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i] == QLatin1String("--program-folder") && i + 1 < all.size()) {
            kept << all[i] << all[i + 1];
            ++i;
        } else if (all[i].startsWith(QLatin1String("--program-folder="))) {
            kept << all[i];
        } else {
            break;
        }
    }
    return kept;
}

// A port as part of a file name: a device by its last name (the number before it keeps names apart).
QString safeName(const QString &port)
{
    QString text = port.contains(QLatin1Char('/')) ? port.section(QLatin1Char('/'), -1) : port;
    for (QChar &c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isSpace())
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace

QString BatchCommand::description() const
{
    return QStringLiteral("計画ファイルに書かれた機器それぞれに、その設定ファイルを同時に転送します。"
                          "計画は一行に一台、ポート（COMn、n、機器のパス）と設定ファイル。"
                          "終わると一覧を表示し、機器ごとの結果を CSV の報告に残します。");
}

QList<QCommandLineOption> BatchCommand::options() const
{
    return {
        QCommandLineOption(kReport,
                           QStringLiteral("報告（CSV）をこのファイルに書く。機器ごとの転送ログはその隣に置く"
                                          "（省略時は batches/日時/ フォルダ）"),
                           QStringLiteral("FILE")),
        QCommandLineOption(
            kIgnoreErrors,
            QStringLiteral("チェックで誤りが見つかっても転送する（設定の IgnoreErrors と同じ）"))};
}

int BatchCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 1))
        return *end;
    const QString planPath = parser.positionalArguments().at(0);
    FileError readError;
    const std::optional<QStringList> lines = textfile::readLines(planPath, &readError);
    if (!lines) {
        console::err(QStringLiteral("計画ファイルを読めません: ") + planPath + QStringLiteral(" (") +
                     readError.text + QLatin1Char(')'));
        return exitstatus::Usage;
    }
    const auto parsed = ParsePlan(*lines, QFileInfo(planPath).absolutePath(), SystemPortResolver());
    if (const auto *error = std::get_if<PlanError>(&parsed)) {
        console::err(
            planPath +
            (error->line > 0 ? QStringLiteral(" %1 行目: ").arg(error->line) : QStringLiteral(": ")) +
            error->why);
        console::err(QStringLiteral("どの機器にも転送していません。"));
        return exitstatus::Usage;
    }

    // Where the report and the devices' transfer logs go.
    const QDateTime batchStart = LogNow();
    QString reportPath = parser.value(kReport);
    if (reportPath.isEmpty()) {
        const QString folder = QDir(WritableFolder())
                                   .filePath(QStringLiteral("batches/") +
                                             batchStart.toString(QStringLiteral("yyyyMMdd-HHmmss")));
        if (!QDir().mkpath(folder)) {
            console::err(QStringLiteral("報告のフォルダを作れません: ") + folder);
            return exitstatus::Failed;
        }
        reportPath = QDir(folder).filePath(QStringLiteral("report.csv"));
    }
    const QFileInfo reportInfo(reportPath);
    const QString logBase = reportInfo.absoluteDir().filePath(reportInfo.completeBaseName());

    const bool ignoreErrors = parser.isSet(kIgnoreErrors) || GetIgnoreErrors();
    const QList<comm::SerialDeviceInfo> present = comm::serialBackend().devices();
    std::vector<Row> rows;
    for (const PlanEntry &entry : std::get<QList<PlanEntry>>(parsed)) {
        Row row;
        row.entry = entry;
        row.start = batchStart;
        row.logPath = QStringLiteral("%1-%2-%3.txt")
                          .arg(logBase)
                          .arg(rows.size() + 1, 2, 10, QLatin1Char('0'))
                          .arg(safeName(entry.portText));
        if (const comm::SerialDeviceInfo *info = ports::findDevice(entry.device, present))
            row.usbSerial = info->serialNumber;
        rows.push_back(std::move(row));
    }

    // Each file is checked as send checks it, before any port is opened.
    for (Row &row : rows) {
        row.status.state = QStringLiteral("待機中");
        const std::optional<DeviceSettings> record = OpenSettingsForTransfer(row.entry.settingsPath);
        if (!record) {
            row.status.finished = true;
            row.status.cause = QStringLiteral("設定ファイルを開けません。");
            continue;
        }
        row.variant = model::typeName(record->intModelType);
        const ValidationResult checked = CheckBeforeTransfer(*record);
        if (checked.hasErrors()) {
            console::err(row.entry.portText + QStringLiteral(": ") +
                         console::withLf(ValidationReportText(checked.lines)));
            if (!ignoreErrors) {
                row.status.finished = true;
                row.status.cause = QStringLiteral("設定内容に誤りがあります。");
            }
        }
    }

    Display display(rows);
    QEventLoop loop;
    int running = 0;
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList folderArgs = programFolderArguments();
    bool cancelled = false;
    InterruptWatcher interrupt(
        [&] {
            cancelled = true;
            for (Row &row : rows) {
                if (row.running)
                    row.process->terminate(); // the send's own cancel path
            }
        },
        InterruptWatcher::BrokenPipe::Ignored);

    for (Row &row : rows) {
        if (row.status.finished)
            continue;
        row.process = std::make_unique<QProcess>();
        QProcess *process = row.process.get();
        QStringList childArgs = folderArgs;
        childArgs << QStringLiteral("send") << row.entry.settingsPath << QStringLiteral("--port")
                  << (row.entry.port > 0 ? QString::number(row.entry.port) : row.entry.device)
                  << QStringLiteral("--status-lines") << QStringLiteral("--transfer-log") << row.logPath;
        if (ignoreErrors)
            childArgs << QStringLiteral("--") + kIgnoreErrors;
        process->setStandardInputFile(QProcess::nullDevice());
        Row *r = &row;
        QObject::connect(process, &QProcess::readyReadStandardOutput, &loop, [r, &display] {
            r->pending += r->process->readAllStandardOutput();
            qsizetype end;
            while ((end = r->pending.indexOf('\n')) >= 0) {
                statuslines::apply(QString::fromUtf8(r->pending.left(end)), r->status);
                r->pending.remove(0, end + 1);
            }
            display.changed(*r);
        });
        QObject::connect(process, &QProcess::readyReadStandardError, &loop, [r] {
            const QStringList said = QString::fromUtf8(r->process->readAllStandardError())
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!said.isEmpty())
                r->lastError = said.last().trimmed();
        });
        const auto ended = [r, &running, &loop, &display] {
            if (!r->running)
                return;
            r->running = false;
            r->seconds = static_cast<double>(r->clock.elapsed()) / 1000.0;
            if (!r->status.finished) {
                // The send ended without saying how: it died or could not start.
                r->status.finished = true;
                r->status.cause =
                    r->lastError.isEmpty() ? QStringLiteral("転送が途中で終わりました。") : r->lastError;
            }
            display.changed(*r);
            if (--running == 0)
                loop.quit();
        };
        QObject::connect(process, &QProcess::finished, &loop, ended);
        QObject::connect(process, &QProcess::errorOccurred, &loop, [r, ended](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                r->lastError = QStringLiteral("転送を始められませんでした: ") + r->process->errorString();
                ended();
            }
        });
        row.start = LogNow();
        row.clock.start();
        row.running = true;
        row.status.state = QStringLiteral("接続中");
        ++running;
        process->start(program, childArgs);
        display.changed(row);
    }

    if (running > 0) {
        QTimer redraw;
        QObject::connect(&redraw, &QTimer::timeout, &loop, [&display] { display.refresh(); });
        redraw.start(200);
        loop.exec();
    }
    display.refresh();

    // The summary and the report.
    QList<BatchReportRow> report;
    int failed = 0;
    for (const Row &row : rows) {
        const QString result = statuslines::resultText(row.status);
        const bool good = row.status.outcome == statuslines::Outcome::Written ||
                          row.status.outcome == statuslines::Outcome::Unchanged;
        if (!good || !row.status.finished)
            ++failed;
        console::out(QStringLiteral("%1\t%2\t%3\t%4 ブロック%5")
                         .arg(row.entry.portText, row.fileName(), result)
                         .arg(row.status.blocksWritten)
                         .arg(row.status.backup.isEmpty()
                                  ? QString()
                                  : QStringLiteral("\t書き込む前の設定: ") + row.status.backup));
        report << BatchReportRow{row.start,
                                 row.entry.portText,
                                 row.entry.device,
                                 row.usbSerial,
                                 row.variant,
                                 row.status.version,
                                 QDir::toNativeSeparators(row.entry.settingsPath),
                                 result,
                                 row.status.blocksWritten,
                                 row.status.backup,
                                 row.seconds};
    }
    FileError writeError;
    if (!safefile::replace(reportPath, BatchReportCsv(report), &writeError)) {
        console::err(QStringLiteral("報告を書けません: ") + reportPath + QStringLiteral(" (") +
                     writeError.text + QLatin1Char(')'));
        if (failed == 0)
            return exitstatus::Failed;
    } else {
        console::err(QStringLiteral("報告: ") + reportPath);
    }
    if (cancelled)
        console::err(QStringLiteral("転送を中止しました。"));
    if (failed > 0) {
        console::err(
            QStringLiteral("%1 台中 %2 台の書き込みが終わりませんでした。").arg(rows.size()).arg(failed));
        return exitstatus::Failed;
    }
    return exitstatus::Done;
}
