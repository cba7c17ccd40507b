#include "BatchRunner.h"

#include "SafeFile.h"
#include "SysLog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// How long a send that was told to cancel may take to close its port and say so before it is
// stopped the hard way, when the batch itself goes away.
constexpr int kCancelGraceMs = 10000;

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

BatchRunner::BatchRunner(QString program, QStringList leadingArguments, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_leadingArguments(std::move(leadingArguments))
{}

BatchRunner::~BatchRunner()
{
    if (!isRunning())
        return;
    cancel();
    for (Slot &slot : m_rows) {
        if (!slot.process || slot.process->state() == QProcess::NotRunning)
            continue;
        slot.process->disconnect(this);
        if (!slot.process->waitForFinished(kCancelGraceMs)) {
            slot.process->kill();
            slot.process->waitForFinished(kCancelGraceMs);
        }
    }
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

void BatchRunner::start()
{
    const QDateTime batchStart = LogNow();
    const QFileInfo reportInfo(m_reportPath);
    const QString logBase = reportInfo.absoluteDir().filePath(reportInfo.completeBaseName());
    for (int i = 0; i < count(); ++i) {
        BatchRow &row = m_rows[static_cast<size_t>(i)].row;
        row.start = batchStart;
        row.logPath = QStringLiteral("%1-%2-%3.txt")
                          .arg(logBase)
                          .arg(i + 1, 2, 10, QLatin1Char('0'))
                          .arg(BatchSafeName(row.device.portText));
    }
    for (int i = 0; i < count(); ++i) {
        if (!m_rows[static_cast<size_t>(i)].row.skipped)
            startSend(i);
    }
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
    process->setStandardInputFile(QProcess::nullDevice());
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
            m_rows[static_cast<size_t>(index)].process->terminate();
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
    process->start(m_program, arguments);
    emit rowChanged(index);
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
    if (changed)
        emit rowChanged(index);
}

void BatchRunner::sendEnded(int index)
{
    Slot &slot = m_rows[static_cast<size_t>(index)];
    if (!slot.row.running)
        return;
    // The last lines may come with the end.
    if (slot.process->state() == QProcess::NotRunning)
        readStatus(index);
    slot.row.running = false;
    slot.row.seconds = static_cast<double>(slot.clock.elapsed()) / 1000.0;
    if (!slot.row.status.finished) {
        // The send ended without saying how: it died, or could not start.
        slot.row.status.finished = true;
        slot.row.status.outcome =
            m_cancelled ? statuslines::Outcome::Cancelled : statuslines::Outcome::Failed;
        slot.row.status.cause = !slot.lastError.isEmpty() ? slot.lastError
                                : m_cancelled             ? QStringLiteral("転送を中止しました。")
                                              : QStringLiteral("転送が途中で終わりました。");
    }
    emit rowChanged(index);
    if (--m_running == 0)
        finish();
}

void BatchRunner::cancel()
{
    m_cancelled = true;
    for (Slot &slot : m_rows) {
        // SIGTERM: the send's own cancel path, as Ctrl+C on a console.
        if (slot.row.running && slot.process->state() == QProcess::Running)
            slot.process->terminate();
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
                                 row.device.variant,
                                 row.status.version,
                                 QDir::toNativeSeparators(row.device.settingsPath),
                                 statuslines::resultText(row.status),
                                 row.status.blocksWritten,
                                 row.status.backup,
                                 row.seconds};
    }
    return report;
}

void BatchRunner::finish()
{
    m_reportError = {};
    m_reportWritten = safefile::replace(m_reportPath, BatchReportCsv(reportRows()), &m_reportError);
    m_finished = true;
    emit finished();
}
