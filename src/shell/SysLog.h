// SYSTEM.LOG in the folder the program writes to, the error reports built on it, and the last Win32 error.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// Appends "yyyy/mm/dd hh:mm:ss " + text + CR LF to SYSTEM.LOG. When the file cannot be written
// it shows the "ｴﾗｰ" box with the failure's number and description and returns normally.
void WriteSysLogMsg(const QString &text);

// The entry text of an error: code ":" description "(" yyyy/mm/dd hh:mm ")" location "(" line ")".
QString FormatErrorEntry(qint32 code, const QString &description, const QString &location, qint32 line);

// Logs the error and shows it in a warning box titled "CV7F設定". A remedy (what the user can do
// about it) is shown as a line of its own under the entry; the log keeps the entry alone.
void ReportError(qint32 code, const QString &description, const QString &location, qint32 line,
                 const QString &remedy = QString());
// Logs the error only.
void LogError(qint32 code, const QString &description, const QString &location, qint32 line);

// <writable folder>/SYSTEM.LOG (see WritableFolder)
QString GetSysLogPath();

// Stores the calling thread's last Win32 error in G_LastError and its text in G_LastErrorText.
void ReadLastError();

// The clock of the log lines; tests may fix it. An empty function returns to the system clock.
void SetLogClock(std::function<QDateTime()> clock);
QDateTime LogNow();
