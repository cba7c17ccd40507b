#include "BatchCommand.h"

#include "BatchPlan.h"
#include "BatchRunner.h"
#include "Console.h"
#include "ConsoleSystem.h"
#include "ExitStatus.h"
#include "Globals.h"
#include "InterruptWatcher.h"
#include "PortAssignment.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "ProgramFolderOption.h"
#include "RecordAsShown.h"
#include "SerialBackend.h"
#include "SysLog.h"
#include "TextFile.h"
#include "TransferFileCheck.h"
#include "ComuniStatus.h"
#include "ValidateCommand.h"
#include "Validation.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <vector>


namespace {

const QString kReport = QStringLiteral("report");
const QString kIgnoreErrors = QStringLiteral("ignore-errors");
const QString kForce = QStringLiteral("force");

// What the console last showed of a device.
struct Shown
{
    QString line;
};

QString fileName(const BatchRow &row)
{
    return QFileInfo(row.device.settingsPath).fileName();
}

// The ports' lines: on a terminal one line per device rewritten in place, otherwise a line for
// each change, prefixed with the port.
class Display
{
public:
    explicit Display(const BatchRunner &runner)
        : m_runner(runner), m_shown(static_cast<size_t>(runner.count())),
          m_terminal(console::sys::isTerminal(console::sys::Stream::Err))
    {}

    void changed(int index)
    {
        if (m_terminal) {
            m_dirty = true;
            return;
        }
        const QString line = batchconsole::deviceLine(m_runner.row(index));
        Shown &shown = m_shown[static_cast<size_t>(index)];
        if (line == shown.line)
            return;
        shown.line = line;
        console::errBytes((line + QLatin1Char('\n')).toUtf8());
    }

    // Redraws the terminal's lines when something changed.
    void refresh()
    {
        if (!m_terminal || !m_dirty)
            return;
        m_dirty = false;
        // Measured at every redraw: the terminal may have been made narrower meanwhile.
        const int width = console::lineWidth(console::sys::terminalColumns(console::sys::Stream::Err));
        QStringList lines;
        for (int i = 0; i < m_runner.count(); ++i)
            lines << batchconsole::deviceLine(m_runner.row(i), width);
        console::errBytes(batchconsole::redrawBytes(lines, m_drawn));
        m_drawn = static_cast<int>(lines.size());
    }

private:
    const BatchRunner &m_runner;
    std::vector<Shown> m_shown;
    bool m_terminal;
    bool m_dirty = true;
    int m_drawn = 0; // the lines drawn last, which the next redraw goes back over
};

// The --program-folder options cv7f-tool was started with: each send works in the same folder.
QStringList programFolderArguments()
{
    return SplitProgramFolderOptions(QCoreApplication::arguments().mid(1)).given;
}

// The plan's devices; nothing after saying why the plan cannot be read or is wrong.
std::optional<QList<PlanEntry>> readPlan(const QString &planPath)
{
    FileError readError;
    const std::optional<QStringList> lines = textfile::readLines(planPath, &readError);
    if (!lines) {
        console::err(QStringLiteral("計画ファイルを読めません: ") + planPath + QStringLiteral(" (") +
                     readError.text + QLatin1Char(')'));
        return std::nullopt;
    }
    const auto parsed = ParsePlan(*lines, QFileInfo(planPath).absolutePath(), SystemPortResolver());
    if (const auto *error = std::get_if<PlanError>(&parsed)) {
        console::err(
            planPath +
            (error->line > 0 ? QStringLiteral(" %1 行目: ").arg(error->line) : QStringLiteral(": ")) +
            error->why);
        console::err(QStringLiteral("どの機器にも転送していません。"));
        return std::nullopt;
    }
    return std::get<QList<PlanEntry>>(parsed);
}

// Adds the plan's device to the runner, skipped when its file fails the checks or its device is
// missing; what the check found is said on the console.
void addDevice(BatchRunner &runner, const PlanEntry &entry, const QList<comm::SerialDeviceInfo> &present,
               bool ignoreErrors)
{
    BatchDevice device;
    device.portText = entry.portText;
    // The device the port stands for now is the one written, whatever the map says later.
    device.portArgument = !entry.device.isEmpty() ? entry.device : QString::number(entry.port);
    device.device = entry.device;
    device.settingsPath = entry.settingsPath;
    if (const comm::SerialDeviceInfo *info = ports::findDevice(entry.device, present))
        device.usbSerial = info->serialNumber;
    // Each file is checked as the window checks it, before any port is opened. A send starts
    // with the F type, so keys a file lacks take its defaults here too, whatever came before.
    const TransferFileCheck check = CheckFileForTransfer(entry.settingsPath, kStartModel);
    if (check.record)
        device.variant = model::typeName(check.record->intModelType);
    const int index = runner.addDevice(device);
    if (!check.record) {
        console::err(entry.portText + QStringLiteral(": ") + check.refusal);
        runner.skip(index, check.refusal);
        return;
    }
    for (const QString &note : check.notes)
        console::err(entry.portText + QStringLiteral(": ") + note);
    if (!check.problems.isEmpty()) {
        console::err(entry.portText + QStringLiteral(": ") +
                     console::withLf(ValidationReportText(check.problems)));
        if (!ignoreErrors) {
            runner.skip(index, TransferFileCheckSummary(check));
            return;
        }
    }
    if (!entry.device.isEmpty() &&
        comm::serialBackend().deviceKind(entry.device) == comm::DeviceKind::Missing)
        runner.skip(index, QStringLiteral("機器が見つかりません: ") + entry.device);
}

// Where the report goes: --report's file, or report.csv in a new folder under batches; nothing
// after saying the folder cannot be made.
std::optional<QString> chooseReportPath(const QString &given)
{
    if (!given.isEmpty())
        return given;
    FileError error;
    const std::optional<QString> folder =
        CreateRunFolder(BatchRunsFolder(), LogNow(), &error);
    if (!folder) {
        console::err(QStringLiteral("報告のフォルダを作れません: ") +
                     BatchRunsFolder() + QStringLiteral(" (") +
                     error.text + QLatin1Char(')'));
        console::err(QStringLiteral("どの機器にも転送していません。"));
        return std::nullopt;
    }
    return QDir(*folder).filePath(QStringLiteral("report.csv"));
}

// Starts the sends and lets them run to their end, the display following them.
void runToEnd(BatchRunner &runner, Display &display, QEventLoop &loop)
{
    runner.start();
    if (!runner.hasFinished()) {
        QTimer redraw;
        QObject::connect(&redraw, &QTimer::timeout, &loop, [&display] { display.refresh(); });
        redraw.start(200);
        loop.exec();
    }
    display.refresh();
}

// The summary: a line per device on standard output.
void printSummary(const BatchRunner &runner)
{
    const bool terminal = console::sys::isTerminal(console::sys::Stream::Out);
    const int width =
        terminal ? console::lineWidth(console::sys::terminalColumns(console::sys::Stream::Out)) : 0;
    std::vector<BatchRow> rows;
    for (int i = 0; i < runner.count(); ++i)
        rows.push_back(runner.row(i));
    for (const QString &line : batchconsole::summaryLines(rows, width))
        console::out(line);
}

// Where the report is, whether the batch was cancelled and how many devices were not written:
// the exit status.
int reportOutcome(const BatchRunner &runner, const QString &reportPath)
{
    const int failed = runner.failedCount();
    if (!runner.reportWritten()) {
        console::err(QStringLiteral("報告を書けません: ") + reportPath + QStringLiteral(" (") +
                     runner.reportError().text + QLatin1Char(')'));
        if (failed == 0)
            return exitstatus::Failed;
    } else {
        console::err(QStringLiteral("報告: ") + reportPath);
    }
    if (runner.wasCancelled())
        console::err(QStringLiteral("転送を中止しました。"));
    if (failed > 0) {
        console::err(
            QStringLiteral("%1 台中 %2 台の書き込みが終わりませんでした。").arg(runner.count()).arg(failed));
        return exitstatus::Failed;
    }
    return exitstatus::Done;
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
            QStringLiteral("チェックで誤りが見つかっても転送する（設定の IgnoreErrors と同じ）")),
        QCommandLineOption(kForce, QStringLiteral("--report のファイルや転送ログがすでにあっても書く"
                                                  "（元のファイルは .bak を付けて残す）"))};
}

int BatchCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 1))
        return *end;
    const QString planPath = parser.positionalArguments().at(0);
    const std::optional<QList<PlanEntry>> entries = readPlan(planPath);
    if (!entries)
        return exitstatus::Usage;

    const bool ignoreErrors = parser.isSet(kIgnoreErrors) || GetIgnoreErrors();
    const QList<comm::SerialDeviceInfo> present = comm::serialBackend().devices();
    BatchRunner runner(QCoreApplication::applicationFilePath(), programFolderArguments());
    runner.setIgnoreErrors(ignoreErrors);
    // What the report may never be written over.
    QStringList inputs{planPath, GetDefaultCfgPath(), GetPrefsPath(), GetSysLogPath(), TransferLogPath()};
    for (const PlanEntry &entry : *entries) {
        inputs << entry.settingsPath;
        addDevice(runner, entry, present, ignoreErrors);
    }

    // Where the report and the devices' transfer logs go: new files, made before any port opens.
    const std::optional<QString> reportPath = chooseReportPath(parser.value(kReport));
    if (!reportPath)
        return exitstatus::Failed;
    runner.setReportPath(QFileInfo(*reportPath).absoluteFilePath());
    if (const std::optional<BatchRefusal> refusal = runner.createFiles(inputs, parser.isSet(kForce))) {
        console::err(refusal->why);
        console::err(QStringLiteral("どの機器にも転送していません。"));
        return refusal->usage ? exitstatus::Usage : exitstatus::Failed;
    }
    if (!runner.reportKeptAs().isEmpty())
        console::err(QStringLiteral("前の報告を残しました: ") + runner.reportKeptAs());

    Display display(runner);
    QEventLoop loop;
    QObject::connect(&runner, &BatchRunner::rowChanged, &loop,
                     [&display](int index) { display.changed(index); });
    QObject::connect(&runner, &BatchRunner::finished, &loop, &QEventLoop::quit);
    InterruptWatcher interrupt([&runner] { runner.cancel(); }, InterruptWatcher::BrokenPipe::Ignored);
    runToEnd(runner, display, loop);
    printSummary(runner);
    return reportOutcome(runner, *reportPath);
}

namespace batchconsole {

QString deviceLine(const BatchRow &row, int width)
{
    const bool finished = row.status.finished;
    const statuslines::ResultParts result = statuslines::resultParts(row.status);
    QString state = finished ? result.head + result.cause : row.status.state;
    const QString note = finished ? result.note : QString();
    const QString percent =
        row.running && !finished ? QStringLiteral(" %1%").arg(row.status.percent) : QString();
    QString file = fileName(row);
    if (width <= 0)
        return row.device.portText + QLatin1Char(' ') + file + QLatin1Char(' ') + state + note + percent;

    QString port = console::escaped(row.device.portText);
    file = console::escaped(file);
    state = console::escaped(state);
    const auto line = [&] {
        return port + QLatin1Char(' ') + file + QLatin1Char(' ') + state + note + percent;
    };
    const auto over = [&] { return console::columns(line()) - width; };
    // The state (or the cause) gives way first, down to a few words; then the file's name, then
    // the port's device path from its start (its end names the adapter).
    if (over() > 0)
        state = console::cutToColumns(state, std::max(12, console::columns(state) - over()));
    if (over() > 0)
        file = console::cutToColumns(file, std::max(12, console::columns(file) - over()));
    if (over() > 0)
        port = console::cutStartToColumns(port, std::max(12, console::columns(port) - over()));
    return console::cutToColumns(line(), width);
}

QByteArray redrawBytes(const QStringList &lines, int drawnBefore)
{
    QByteArray bytes;
    if (drawnBefore > 0)
        bytes += QByteArray("\x1b[") + QByteArray::number(drawnBefore) + "A";
    for (const QString &line : lines)
        bytes += "\r" + line.toUtf8() + "\x1b[K\n";
    return bytes;
}

QStringList summaryLines(const std::vector<BatchRow> &rows, int width)
{
    QStringList lines;
    if (width <= 0) {
        for (const BatchRow &row : rows) {
            lines << QStringLiteral("%1\t%2\t%3\t%4 ブロック%5")
                         .arg(row.device.portText, fileName(row), statuslines::resultText(row.status))
                         .arg(row.status.blocksWritten)
                         .arg(row.status.backup.isEmpty()
                                  ? QString()
                                  : QStringLiteral("\t書き込む前の設定: ") + row.status.backup);
        }
        return lines;
    }

    // The ports and the files in columns as wide as the widest, within bounds that leave the
    // results their room.
    int portColumn = 0;
    int fileColumn = 0;
    for (const BatchRow &row : rows) {
        portColumn = std::max(portColumn, console::columns(console::escaped(row.device.portText)));
        fileColumn = std::max(fileColumn, console::columns(console::escaped(fileName(row))));
    }
    portColumn = std::min(portColumn, std::max(8, width / 8));
    fileColumn = std::min(fileColumn, std::max(12, width / 6));
    const auto padded = [](const QString &text, int columns) {
        return text + QString(std::max(0, columns - console::columns(text)), QLatin1Char(' '));
    };
    const QString gap = QStringLiteral("  ");
    for (const BatchRow &row : rows) {
        const statuslines::ResultParts result = statuslines::resultParts(row.status);
        const QString lead =
            padded(console::cutStartToColumns(console::escaped(row.device.portText), portColumn),
                   portColumn) +
            gap + padded(console::cutToColumns(console::escaped(fileName(row)), fileColumn), fileColumn) +
            gap;
        QString blocks = gap + QStringLiteral("%1 ブロック").arg(row.status.blocksWritten);
        const QString wholeCause = console::escaped(result.cause);
        const QString wholeBackup = console::escaped(row.status.backup);
        QString cause = wholeCause;
        QString backup = wholeBackup;
        const auto line = [&] {
            return lead + result.head + cause + result.note + blocks +
                   (backup.isEmpty() ? QString() : gap + QStringLiteral("書き込む前の設定: ") + backup);
        };
        const auto over = [&] { return console::columns(line()) - width; };
        if (over() > 0 && !backup.isEmpty())
            backup =
                console::cutStartToColumns(wholeBackup, std::max(9, console::columns(wholeBackup) - over()));
        if (over() > 0 && !cause.isEmpty())
            cause = console::cutToColumns(wholeCause, std::max(6, console::columns(wholeCause) - over()));
        // Still too long: the previous settings, then the blocks, which the report holds, give
        // their room to the result, whose note on a half-written device stays whole.
        if (over() > 0)
            backup.clear();
        if (over() > 0) {
            blocks.clear();
            cause = console::cutToColumns(wholeCause, std::max(6, console::columns(cause) - over()));
        }
        lines << console::cutToColumns(line(), width);
    }
    return lines;
}

} // namespace batchconsole
