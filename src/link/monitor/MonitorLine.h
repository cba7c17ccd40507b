// The event lines a working device reports on its serial line (call states, tones, dialled
// digits, caller number and cause values), as the line monitor collects, describes and keeps them.
#pragma once

#include "SysLog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace monitor {

// The line with the description of its event code appended ("!A7" -> "!A7 通話中ON"); any other
// line is returned as received. Only a whole line equal to a code is described.
QString DescribeLine(const QString &line);

// What the monitors say when the device of the monitored port goes away (switched off, adapter
// pulled out) and when it is back; they wait for it without polling the port.
QString LineLostText(qint16 port);
QString LineBackText(qint16 port);
// How often a monitor looks for a device that went away.
constexpr int kReconnectIntervalMs = 500;
// True when the device file of a port whose device went away may be back: the file the port had
// (lostPath) or the one the preferences name for it now exists. Only then is it worth working out
// the port's device again, which lists every serial device of the system: done twice a second
// while an adapter stays unplugged, that listing alone costs thousands of system calls a second.
bool DeviceFileMayBeBack(qint16 port, const QString &lostPath);

// Gathers received bytes into lines. A CR ends a line; every other byte, line feeds and control
// bytes included, becomes one character of it, so a line may arrive in any number of pieces.
// Noise without a CR cannot grow a line past the monitor box's cap: a line of kMaxLineLength
// characters is complete.
class LineAssembler
{
public:
    static constexpr qsizetype kMaxLineLength = 16384;

    // The lines the bytes complete, in order, without their CR.
    QStringList feed(const QByteArray &bytes);
    // True for a line that the cap completed rather than a CR: noise, not an event.
    static bool isCut(const QString &line) { return line.size() >= kMaxLineLength; }
    // Characters received since the last CR.
    const QString &pending() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    QString m_buffer;
};

// The monitor's text: every line followed by CR LF. From kCapLength characters on it is cut back
// to its last kKeptLength characters, so it never grows without bound.
class MonitorLog
{
public:
    static constexpr qsizetype kCapLength = 16384;
    static constexpr qsizetype kKeptLength = 8192;

    explicit MonitorLog(QString initial = QString()) : m_text(std::move(initial)) {}

    // Appends the line and CR LF; true when the text was cut back.
    bool append(const QString &line);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// What a monitor writes to SYSTEM.LOG for the lines it shows. A device reports a few events a
// second at most; a line that floods the monitor (noise, a device gone wrong) must not fill the
// disk, so the lines are limited by kind (event lines, and lines without a CR that the cap cut)
// and a long line is logged shortened.
class MonitorSysLog
{
public:
    static constexpr int kLineBurst = 30;
    static constexpr int kLinesPerSecond = 10;
    static constexpr int kCutLinesPerSecond = 1;
    static constexpr qsizetype kLoggedLength = 256;

    // Logs a line as the monitor shows it (DescribeLine's text).
    void write(const QString &shown);
    // Writes the counts of lines left out; called when the monitor stops listening to a port.
    void flush();
    // The text logged for the line: itself, or its first kLoggedLength characters and its length.
    static QString loggedText(const QString &shown);

private:
    SysLogLimit m_lines{QStringLiteral("受信行"), kLineBurst, kLinesPerSecond};
    SysLogLimit m_cutLines{QStringLiteral("CR のない受信データ"), 1, kCutLinesPerSecond};
};

} // namespace monitor
