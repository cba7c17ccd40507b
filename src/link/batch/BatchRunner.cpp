#include "BatchRunner.h"

#include "Globals.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "SysLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace {

// How long a send that was told to cancel may take to close its port and say so before it is
// stopped the hard way, when the batch itself goes away.
constexpr int kCancelGraceMs = 10000;

// The result of a row whose end the batch has not recorded (yet): what the report made at the
// start says for every device, so a batch stopped without its ending leaves no device "written".
const QString kNotRecorded = QStringLiteral("未記録（一括書き込みが結果を記録する前に終わりました）");

// The same file under two names: both there and one underneath, or the same path.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

BatchRefusal usage(const QString &why)
{
    return {true, why};
}

BatchRefusal failed(const QString &why)
{
    return {false, why};
}

QString withReason(const QString &text, const QString &path, const FileError &error)
{
    return text + QDir::toNativeSeparators(path) + QStringLiteral(" (") + error.text + QLatin1Char(')');
}

// The variant of the device on the line: the first model code its send's transfer log received. The
// send refuses a device of the other variant before anything is written, but its log has the code.
QString answeredVariant(const QString &logPath)
{
    const std::optional<QStringList> lines = textfile::readLines(logPath);
    if (!lines)
        return {};
    for (const QString &line : *lines) {
        if (line == QStringLiteral("受信：C1A"))
            return model::typeName(model::AType);
        if (line == QStringLiteral("受信：C1F"))
            return model::typeName(model::FType);
    }
    return {};
}

} // namespace

QString BatchSafeName(const QString &port)
{
    QString text = port.contains(QLatin1Char('/')) ? port.section(QLatin1Char('/'), -1) : port;
    for (QChar &c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isSpace())
            c = QLatin1Char('_');
    }
    return text;
}

QString BatchRunsFolder()
{
    return QDir(WritableFolder()).filePath(QStringLiteral("batches"));
}

std::optional<QString> CreateRunFolder(const QString &parent, const QDateTime &start, FileError *error)
{
    if (!QDir().mkpath(parent)) {
        if (error)
            *error = safefile::errorOf(QFileInfo(parent).exists() ? ENOTDIR : EACCES);
        return std::nullopt;
    }
    const QString base = QDir(parent).filePath(start.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    for (int n = 1; n < 1000; ++n) {
        const QString folder = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        FileError made;
        if (safefile::createFolder(folder, &made))
            return folder;
        if (!safefile::isNameTaken(made)) {
            if (error)
                *error = made;
            return std::nullopt;
        }
    }
    if (error)
        *error = safefile::errorOf(EEXIST);
    return std::nullopt;
}

BatchRunner::BatchRunner(QString program, QStringList leadingArguments, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_leadingArguments(std::move(leadingArguments))
{}

BatchRunner::~BatchRunner()
{
    if (!isRunning()) {
        removeCreatedFiles();
        return;
    }
    // Whoever listened is going away with the runner: the rows are still recorded and the report
    // still written, but nobody is told.
    blockSignals(true);
    cancel();
    QDeadlineTimer grace(kCancelGraceMs);
    for (Slot &slot : m_rows) {
        if (slot.process && slot.process->state() != QProcess::NotRunning)
            slot.process->waitForFinished(static_cast<int>(qMax<qint64>(grace.remainingTime(), 1)));
    }
    for (Slot &slot : m_rows) {
        if (slot.process && slot.process->state() != QProcess::NotRunning) {
            slot.process->kill();
            slot.process->waitForFinished(kCancelGraceMs);
        }
    }
    for (int i = 0; i < count(); ++i)
        sendEnded(i);
    finish();
}

int BatchRunner::addDevice(const BatchDevice &device)
{
    Slot slot;
    slot.row.device = device;
    slot.row.status.state = QStringLiteral("待機中");
    m_rows.push_back(std::move(slot));
    return count() - 1;
}

void BatchRunner::skip(int index, const QString &cause)
{
    BatchRow &row = m_rows[static_cast<size_t>(index)].row;
    row.skipped = true;
    row.status.finished = true;
    row.status.outcome = statuslines::Outcome::Failed;
    row.status.cause = cause;
    row.status.state = QStringLiteral("対象外");
}

int BatchRunner::failedCount() const
{
    int failed = 0;
    for (const Slot &slot : m_rows) {
        if (!slot.row.good())
            ++failed;
    }
    return failed;
}

void BatchRunner::assignLogPaths()
{
    const QFileInfo reportInfo(m_reportPath);
    const QString logBase = reportInfo.absoluteDir().filePath(reportInfo.completeBaseName());
    for (int i = 0; i < count(); ++i) {
        BatchRow &row = m_rows[static_cast<size_t>(i)].row;
        row.logPath = QStringLiteral("%1-%2-%3.txt")
                          .arg(logBase)
                          .arg(i + 1, 2, 10, QLatin1Char('0'))
                          .arg(BatchSafeName(row.device.portText));
    }
}

void BatchRunner::removeCreatedFiles()
{
    for (const QString &path : std::as_const(m_created))
        QFile::remove(path);
    m_created.clear();
}

std::optional<BatchRefusal> BatchRunner::createFiles(const QStringList &inputs, bool force)
{
    removeCreatedFiles();
    m_reportKeptAs.clear();
    const QString report = m_reportPath;
    for (const QString &input : inputs) {
        if (!input.isEmpty() && sameFile(report, input))
            return usage(QStringLiteral("報告のファイルに、書き込みに使うファイルは指定できません: ") +
                         QDir::toNativeSeparators(report));
    }
    // A name that would break a line where it is printed or logged is no report's name.
    for (const QChar c : report) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return usage(QStringLiteral("報告のファイル名に改行や制御文字は使えません。"));
    }
    const QFileInfo info(report);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return usage(QStringLiteral("報告のフォルダがありません: ") + QDir::toNativeSeparators(folder));
    // A device, a pipe, a folder or a link to nothing is never a report: the devices' logs would
    // go beside it, and nothing would be kept.
    if (info.isSymLink() ? !info.exists() || !info.isFile() : (info.exists() && !info.isFile()))
        return usage(QStringLiteral("報告のファイルが通常のファイルではありません: ") +
                     QDir::toNativeSeparators(report));
    assignLogPaths();
    QStringList existing;
    if (info.exists())
        existing << report;
    for (const Slot &slot : m_rows) {
        if (QFileInfo(slot.row.logPath).exists() || QFileInfo(slot.row.logPath).isSymLink())
            existing << slot.row.logPath;
    }
    if (!existing.isEmpty() && !force)
        return usage(QStringLiteral("同じ名前のファイルがあります: ") + QDir::toNativeSeparators(existing.first()) +
                     QStringLiteral("（置き換えるときは --force を付けて下さい。元のファイルは .bak を付けて残します）"));
    for (const QString &path : std::as_const(existing)) {
        const QFileInfo old(path);
        if (!old.isFile() || (old.isSymLink() && !old.exists()))
            return usage(QStringLiteral("転送ログの名前が通常のファイルではありません: ") +
                         QDir::toNativeSeparators(path));
    }
    for (const QString &path : std::as_const(existing)) {
        QString keptAs;
        FileError error;
        if (!safefile::moveAside(path, &keptAs, &error))
            return failed(withReason(QStringLiteral("元のファイルを残せません: "), path, error));
        if (path == report)
            m_reportKeptAs = keptAs;
    }

    FileError error;
    if (!safefile::createNew(report, BatchReportCsv(reportRows()), &error))
        return safefile::isNameTaken(error)
                   ? usage(QStringLiteral("同じ名前のファイルがあります: ") + QDir::toNativeSeparators(report))
                   : failed(withReason(QStringLiteral("報告を書けません: "), report, error));
    m_created << report;
    for (const Slot &slot : m_rows) {
        if (!safefile::createNew(slot.row.logPath, QByteArray(), &error)) {
            removeCreatedFiles();
            return safefile::isNameTaken(error)
                       ? usage(QStringLiteral("同じ名前のファイルがあります: ") +
                               QDir::toNativeSeparators(slot.row.logPath))
                       : failed(withReason(QStringLiteral("転送ログを作れません: "), slot.row.logPath, error));
        }
        m_created << slot.row.logPath;
    }
    m_filesCreated = true;
    return std::nullopt;
}

void BatchRunner::start()
{
    if (m_finished || m_starting || m_running > 0)
        return;
    if (!m_filesCreated) {
        if (const std::optional<BatchRefusal> refusal = createFiles({}, false)) {
            for (int i = 0; i < count(); ++i) {
                if (!m_rows[static_cast<size_t>(i)].row.skipped)
                    skip(i, refusal->why);
            }
            m_reportError = {0, refusal->why};
            m_finished = true;
            emit finished();
            return;
        }
    }
    // From here on the files are the batch's record: they stay, whatever follows.
    m_created.clear();
    const QDateTime batchStart = LogNow();
    for (Slot &slot : m_rows)
        slot.row.start = batchStart;
    // A send that cannot start ends its row at once; the batch ends only once every send has
    // been started and has ended.
    m_starting = true;
    for (int i = 0; i < count(); ++i) {
        if (!m_rows[static_cast<size_t>(i)].row.skipped)
            startSend(i);
    }
    m_starting = false;
    if (m_running == 0)
        finish();
}

void BatchRunner::startSend(int index)
{
    Slot &slot = m_rows[static_cast<size_t>(index)];
    slot.process = std::make_unique<QProcess>();
    QProcess *process = slot.process.get();
    QStringList arguments = m_leadingArguments;
    arguments << QStringLiteral("send") << slot.row.device.settingsPath << QStringLiteral("--port")
              << slot.row.device.portArgument << QStringLiteral("--status-lines")
              << QStringLiteral("--transfer-log") << slot.row.logPath;
    if (m_ignoreErrors)
        arguments << QStringLiteral("--ignore-errors");
    // The send's standard input stays a pipe from the batch that is never written: when the
    // batch goes, killed or not, the pipe closes and the send cancels as it would on Ctrl+C.
    connect(process, &QProcess::readyReadStandardOutput, this, [this, index] { readStatus(index); });
    connect(process, &QProcess::readyReadStandardError, this, [this, index] {
        Slot &s = m_rows[static_cast<size_t>(index)];
        const QStringList said =
            QString::fromUtf8(s.process->readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!said.isEmpty())
            s.lastError = said.last().trimmed();
    });
    connect(process, &QProcess::started, this, [this, index] {
        // A cancel that came while the send was starting reaches it now.
        if (m_cancelled)
            m_rows[static_cast<size_t>(index)].process->closeWriteChannel();
    });
    connect(process, &QProcess::finished, this, [this, index] { sendEnded(index); });
    connect(process, &QProcess::errorOccurred, this, [this, index](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        Slot &s = m_rows[static_cast<size_t>(index)];
        s.lastError = QStringLiteral("転送を始められませんでした: ") + s.process->errorString();
        sendEnded(index);
    });
    slot.row.start = LogNow();
    slot.clock.start();
    slot.row.running = true;
    slot.row.status.state = QStringLiteral("接続中");
    ++m_running;
    emit rowChanged(index);
    process->start(m_program, arguments);
}

void BatchRunner::readStatus(int index)
{
    Slot &slot = m_rows[static_cast<size_t>(index)];
    slot.pending += slot.process->readAllStandardOutput();
    qsizetype end;
    bool changed = false;
    while ((end = slot.pending.indexOf('\n')) >= 0) {
        changed |= statuslines::apply(QString::fromUtf8(slot.pending.left(end)), slot.row.status);
        slot.pending.remove(0, end + 1);
    }
    if (changed) {
        slot.saidStatus = true;
        emit rowChanged(index);
    }
}

void BatchRunner::sendEnded(int index)
{
    Slot &slot = m_rows[static_cast<size_t>(index)];
    if (!slot.row.running)
        return;
    // The last lines may come with the end.
    if (slot.process->state() == QProcess::NotRunning) {
        readStatus(index);
        const QStringList said = QString::fromUtf8(slot.process->readAllStandardError())
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!said.isEmpty())
            slot.lastError = said.last().trimmed();
    }
    slot.row.running = false;
    slot.row.seconds = static_cast<double>(slot.clock.elapsed()) / 1000.0;
    statuslines::SendEnd end;
    end.saidStatus = slot.saidStatus;
    end.cancelled = m_cancelled;
    end.lastError = slot.lastError;
    end.failedToStart = slot.process->error() == QProcess::FailedToStart;
    end.killed = !end.failedToStart && slot.process->exitStatus() == QProcess::CrashExit;
    statuslines::completeStatus(slot.row.status, end);
    slot.row.deviceVariant = answeredVariant(slot.row.logPath);
    emit rowChanged(index);
    if (--m_running == 0 && !m_starting)
        finish();
}

void BatchRunner::cancel()
{
    m_cancelled = true;
    for (Slot &slot : m_rows) {
        // The end of its standard input: the send's own cancel path, as Ctrl+C on a console. No
        // signal is needed, so a send on Windows, which has none, cancels alike.
        if (slot.row.running && slot.process->state() == QProcess::Running)
            slot.process->closeWriteChannel();
    }
}

QList<BatchReportRow> BatchRunner::reportRows() const
{
    QList<BatchReportRow> report;
    for (const Slot &slot : m_rows) {
        const BatchRow &row = slot.row;
        report << BatchReportRow{row.start,
                                 row.device.portText,
                                 row.device.device,
                                 row.device.usbSerial,
                                 ReportedVariant(row.deviceVariant, row.device.variant),
                                 row.status.version,
                                 QDir::toNativeSeparators(row.device.settingsPath),
                                 row.status.finished ? statuslines::resultText(row.status) : kNotRecorded,
                                 row.status.blocksWritten,
                                 row.status.backup,
                                 row.seconds};
    }
    return report;
}

void BatchRunner::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_reportError = {};
    m_reportWritten = safefile::replace(m_reportPath, BatchReportCsv(reportRows()), &m_reportError);
    emit finished();
}
