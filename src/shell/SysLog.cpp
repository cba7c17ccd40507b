#include "SysLog.h"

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

void WriteSysLogMsg(const QString &text)
{
    const QString line = LogNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss ")) + text;
    FileError error;
    if (!textfile::appendLine(GetSysLogPath(), line, &error)) {
        MsgBox(QString::number(error.code) + QStringLiteral(":") + error.text +
                   QStringLiteral(" (WriteSysLogMsg)"),
               QStringLiteral("ｴﾗｰ"), MsgButtons::Ok, MsgIcon::None);
    }
}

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
    G_LastError = GetLastWin32Error();
    G_LastErrorText = Win32ErrorText(G_LastError);
}
