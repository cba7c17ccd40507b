// SYSTEM.LOG in the folder the program writes to, the error reports built on it, and the last Win32 error.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// Appends "yyyy/mm/dd hh:mm:ss " + text + CR LF to SYSTEM.LOG. When the file cannot be written
// it shows the "ｴﾗｰ" box with the failure's number and description and returns normally. A CR or
// LF in the text (a line received, a path) is written out as \r or \n: one entry, one line.
void WriteSysLogMsg(const QString &text);
// How many lines WriteSysLogMsg could not write since the program started.
qint64 SysLogWriteFailures();
// The text with CR and LF written out as \r and \n.
QString OneLine(QString text);

// The SYSTEM.LOG lines of one kind of event, limited so that a flood of them cannot fill the disk:
// a burst of up to `burst` lines, then `perSecond` lines a second (1 to 1000) on the log clock.
// The lines left out are counted; the count is written as a line of its own before the next line
// that is written, or by flush(), which the owner calls when the event stops for good.
class SysLogLimit
{
public:
    // kind names the lines in the count ("受信行").
    SysLogLimit(QString kind, int burst, int perSecond);
    SysLogLimit(const SysLogLimit &) = delete;
    SysLogLimit &operator=(const SysLogLimit &) = delete;

    // Writes the line unless the limit is reached; true when it was written.
    bool write(const QString &text);
    // Writes the count of the lines left out since the last line written, if any.
    void flush();
    qint64 leftOut() const { return m_leftOut; }

    // The line that says how many lines were left out.
    static QString leftOutText(const QString &kind, qint64 count, int perSecond);

private:
    QString m_kind;
    qint64 m_burstMs;   // the allowance of a full burst, in milliseconds of the clock
    qint64 m_msPerLine; // what one line takes of it
    qint64 m_allowanceMs;
    qint64 m_lastMs = 0;
    bool m_started = false;
    qint64 m_leftOut = 0;
    int m_perSecond;
};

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
