/*
 * Gathers received bytes into lines, adds a description where a whole line equals a known event
 * code, and keeps the collected text within a fixed length. The line assembler and the text log
 * carry their state from one call to the next, while the description is a plain table lookup. The
 * system log side takes the text as shown, picks one of two limiters for it and shortens it before
 * writing. The check for a lost device looks at file names alone and opens nothing itself.
 */
#include "MonitorLine.h"

#include "Cp932.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SerialBackend.h"

#include <QHash>

namespace monitor {

namespace {

// The codes the device reports and what the service technician reads for them. Two codes stand
// for the ring tone: the device reports it differently on the two line types.
const QHash<QString, QString> &eventDescriptions()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("!A7"), QStringLiteral(" 通話中ON")},
        {QStringLiteral("!22"), QStringLiteral(" 着信音")},
        {QStringLiteral("!23"), QStringLiteral(" 話中音")},
        {QStringLiteral("!2A"), QStringLiteral(" 着信音")},
        {QStringLiteral("!9B"), QStringLiteral(" *")},
        {QStringLiteral("!9A"), QStringLiteral(" 0")},
        {QStringLiteral("!91"), QStringLiteral(" 1")},
        {QStringLiteral("!92"), QStringLiteral(" 2")},
        {QStringLiteral("!93"), QStringLiteral(" 3")},
        {QStringLiteral("!94"), QStringLiteral(" 4")},
        {QStringLiteral("!95"), QStringLiteral(" 5")},
        {QStringLiteral("!96"), QStringLiteral(" 6")},
        {QStringLiteral("!97"), QStringLiteral(" 7")},
        {QStringLiteral("!98"), QStringLiteral(" 8")},
        {QStringLiteral("!99"), QStringLiteral(" 9")},
        {QStringLiteral("!A5"), QStringLiteral(" 着信")},
        {QStringLiteral("!A6"), QStringLiteral(" 通話中OFF")},
        {QStringLiteral("!AA"), QStringLiteral(" ダイヤル終了")},
        {QStringLiteral("!E0"), QStringLiteral(" 発信者番号通知")},
        {QStringLiteral("!E1"), QStringLiteral(" 理由値CC")},
        {QStringLiteral("!E2"), QStringLiteral(" 料金通知")},
        {QStringLiteral("!E7"), QStringLiteral(" 理由値RT")},
    };
    return table;
}

} // namespace

QString LineLostText(qint16 port)
{
    return QStringLiteral("COM%1の接続が切れました。本体が再び接続されるのを待っています。").arg(port);
}

QString LineBackText(qint16 port)
{
    return QStringLiteral("COM%1の接続が戻りました。").arg(port);
}

bool DeviceFileMayBeBack(qint16 port, const QString &lostPath)
{
    comm::SerialBackend &backend = comm::serialBackend();
    if (!lostPath.isEmpty() && backend.exists(lostPath))
        return true;
    // The map may have changed meanwhile; the preferences are read again only when they have.
    const QString named = prefs::portDevicePath(GetPrefsPath(), port);
    // Reached when lostPath is empty or gone, so a preference naming that same path needs no
    // second look. If /dev/ttyUSB0 was lost and the preferences now name /dev/ttyUSB1, the answer
    // is whether ttyUSB1 exists.
    return !named.isEmpty() && named != lostPath && backend.exists(named);
}

QString DescribeLine(const QString &line)
{
    const auto found = eventDescriptions().constFind(line);
    return found == eventDescriptions().constEnd() ? line : line + *found;
}

QStringList LineAssembler::feed(const QByteArray &bytes)
{
    QStringList lines;
    for (char byte : bytes) {
        if (byte == '\r') {
            lines << m_buffer;
            m_buffer.clear();
        } else {
            // One character per byte: the device speaks single-byte text.
            m_buffer += cp932::decodeByte(static_cast<unsigned char>(byte));
            // Tested after each character, so a line handed out here has exactly kMaxLineLength
            // characters, which is how isCut recognises it. A CR arriving right after such a cut
            // yields an empty line. Whatever follows the last completed line stays in m_buffer for
            // the next call.
            if (m_buffer.size() >= kMaxLineLength) {
                lines << m_buffer;
                m_buffer.clear();
            }
        }
    }
    return lines;
}

static_assert(LineAssembler::kMaxLineLength == MonitorLog::kCapLength);

bool MonitorLog::append(const QString &line)
{
    m_text += line;
    m_text += QStringLiteral("\r\n");
    // The CR LF just added counts towards the cap. A text of 16383 characters stays whole; at
    // 16384 only the last 8192 remain, and these may begin in the middle of a line.
    if (m_text.size() < kCapLength)
        return false;
    m_text = m_text.right(kKeptLength);
    return true;
}

QString MonitorSysLog::loggedText(const QString &shown)
{
    if (shown.size() <= kLoggedLength)
        return shown;
    return shown.left(kLoggedLength) + QStringLiteral("…（%1 文字）").arg(shown.size());
}

// The limiter is chosen from the full text, before shortening: loggedText's result is far below
// the cap, so testing that instead would count noise as event lines and use up their allowance.
void MonitorSysLog::write(const QString &shown)
{
    (LineAssembler::isCut(shown) ? m_cutLines : m_lines).write(loggedText(shown));
}

void MonitorSysLog::flush()
{
    m_lines.flush();
    m_cutLines.flush();
}

} // namespace monitor
