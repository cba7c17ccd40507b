/*
 * Builds the log lines and error reports, with LogNow as the one clock for both the time stamps
 * and the rate limit. Lines end up in WriteSysLogMsg, which stamps them, keeps them to one line
 * and appends them. SysLogLimit stands in front of it for events that can flood, while ReportError
 * and LogError call it directly.
 */
#include "SysLog.h"

#include <atomic>

#include "Globals.h"
#include "ProgramFolder.h"
#include "TextFile.h"
#include "Toolkit.h"
#include "Win32Errors.h"

namespace {
std::function<QDateTime()> g_clock;
}

void SetLogClock(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

QDateTime LogNow()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

QString GetSysLogPath()
{
    return WritableFilePath(QStringLiteral("SYSTEM.LOG"));
}

QString OneLine(QString text)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

namespace {
std::atomic<qint64> g_sysLogFailures{0};
}

qint64 SysLogWriteFailures()
{
    return g_sysLogFailures.load();
}

void WriteSysLogMsg(const QString &text)
{
    const QString line = LogNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss ")) + OneLine(text);
    FileError error;
    if (!textfile::appendLine(GetSysLogPath(), line, &error)) {
        // A failure is counted and shown but not logged, since logging it would come back here.
        ++g_sysLogFailures;
        MsgBox(QString::number(error.code) + QStringLiteral(":") + error.text +
                   QStringLiteral(" (WriteSysLogMsg)"),
               QStringLiteral("ｴﾗｰ"), MsgButtons::Ok, MsgIcon::None);
    }
}

// The limit is kept as time: at 5 lines a second one line costs 200 ms, and a burst of 20 allows
// 4000 ms. perSecond is bounded to 1 to 1000, which avoids a division by zero and keeps the cost
// at 1 ms or more.
SysLogLimit::SysLogLimit(QString kind, int burst, int perSecond)
    : m_kind(std::move(kind)), m_msPerLine(1000 / qBound(1, perSecond, 1000)),
      m_perSecond(qBound(1, perSecond, 1000))
{
    m_burstMs = m_msPerLine * qMax(1, burst);
    m_allowanceMs = m_burstMs;
}

QString SysLogLimit::leftOutText(const QString &kind, qint64 count, int perSecond)
{
    return QStringLiteral("%1を %2 行記録しませんでした（続く間は 1 秒に %3 行まで記録します）")
        .arg(kind)
        .arg(count)
        .arg(perSecond);
}

bool SysLogLimit::write(const QString &text)
{
    // The allowance grows with the time since the last line, up to a full burst; a clock set back
    // gives nothing.
    const qint64 now = LogNow().toMSecsSinceEpoch();
    if (m_started && now > m_lastMs)
        m_allowanceMs = qMin(m_burstMs, m_allowanceMs + (now - m_lastMs));
    // Updated for refused lines too, so no interval is credited twice, and after a clock set back
    // time counts again from the new reading.
    m_lastMs = now;
    m_started = true;
    if (m_allowanceMs < m_msPerLine) {
        ++m_leftOut;
        return false;
    }
    m_allowanceMs -= m_msPerLine;
    // Flushed first so that the count stands in the log where the gap is. The count line itself
    // takes nothing from the allowance.
    flush();
    WriteSysLogMsg(text);
    return true;
}

void SysLogLimit::flush()
{
    if (m_leftOut == 0)
        return;
    WriteSysLogMsg(leftOutText(m_kind, m_leftOut, m_perSecond));
    m_leftOut = 0;
}

// The entry carries its own time to the minute, so the message box shows one too; in the log it
// follows the stamp of WriteSysLogMsg.
QString FormatErrorEntry(qint32 code, const QString &description, const QString &location, qint32 line)
{
    return QString::number(code) + QLatin1Char(':') + description + QLatin1Char('(') +
           LogNow().toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QLatin1Char(')') + location +
           QLatin1Char('(') + QString::number(line) + QLatin1Char(')');
}

void ReportError(qint32 code, const QString &description, const QString &location, qint32 line,
                 const QString &remedy)
{
    const QString entry = FormatErrorEntry(code, description, location, line);
    // Logged before the box opens, so the entry does not wait for the user to close it.
    WriteSysLogMsg(entry);
    MsgBox(remedy.isEmpty() ? entry : entry + QStringLiteral("\r\n") + remedy, QStringLiteral("CV7F設定"),
           MsgButtons::Ok, MsgIcon::Exclamation);
}

void LogError(qint32 code, const QString &description, const QString &location, qint32 line)
{
    WriteSysLogMsg(FormatErrorEntry(code, description, location, line));
}

void ReadLastError()
{
    // Read before anything else, as other calls may change the thread's last error.
    G_LastError = GetLastWin32Error();
    G_LastErrorText = Win32ErrorText(G_LastError);
}
