// The event lines a working device reports on its serial line (call states, tones, dialled
// digits, caller number and cause values), as the line monitor collects, describes and keeps them.
#pragma once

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

} // namespace monitor
