/*
 * Runs the simulator as a child process and talks to it a line at a time. The constructor takes
 * the first line printed as the ready line; command then sends a line and reads up to its reply,
 * and memory, blocksWritten and quit are built on it. Replies are matched to commands by their
 * order alone, so one command has to be finished before the next is sent.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <utility>

namespace {

constexpr int kEndMs = 5000;

} // namespace

SimProcess::SimProcess(const QStringList &arguments, const SimLaunch &launch) : m_waitMs(launch.waitMs)
{
    m_link = launch.link.isEmpty() ? m_dir.filePath(QStringLiteral("ttyCV7")) : launch.link;
    const QString program =
        launch.program.isEmpty() ? QStringLiteral(CV7F_BIN_DIR "/cv7f-sim") : launch.program;
    m_process.start(program, QStringList{QStringLiteral("--link"), m_link} + arguments);
    if (!m_process.waitForStarted(m_waitMs))
        return;
    m_readyLine = readLine();
}

SimProcess::~SimProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    if (!m_process.waitForFinished(kEndMs)) {
        m_process.kill();
        m_process.waitForFinished(kEndMs);
    }
}

QString SimProcess::readLine()
{
    QDeadlineTimer deadline(m_waitMs);
    while (!m_process.canReadLine()) {
        // Reached only without a whole line in the buffer, so a last line printed before the
        // process ended is still returned.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        m_process.waitForReadyRead(50);
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString SimProcess::command(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
    for (;;) {
        const QString reply = readLine();
        // Each NOTE line starts a new wait of m_waitMs for the reply behind it.
        if (!reply.startsWith(QLatin1String("NOTE ")))
            return reply;
        m_notes << reply;
    }
}

QStringList SimProcess::takeNotes()
{
    return std::exchange(m_notes, {});
}

QByteArray SimProcess::memory()
{
    const QString path = m_dir.filePath(QStringLiteral("memory.bin"));
    if (!command(QStringLiteral("dump ") + path).startsWith(QLatin1String("OK")))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int SimProcess::blocksWritten()
{
    const QString status = command(QStringLiteral("status"));
    const qsizetype at = status.indexOf(QLatin1String("blocks-written="));
    if (at < 0)
        return -1;
    // 15 is the length of "blocks-written="; from "blocks-written=12 " the section up to the blank
    // gives 12.
    return status.mid(at + 15).section(QLatin1Char(' '), 0, 0).toInt();
}

bool SimProcess::quit()
{
    return command(QStringLiteral("quit")) == QLatin1String("OK bye") && m_process.waitForFinished(kEndMs) &&
           m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}
