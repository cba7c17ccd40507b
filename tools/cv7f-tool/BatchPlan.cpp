/*
 * Turns the text lines of a batch plan into checked entries, stopping at the first line that
 * cannot be used. Each line is split into fields, its port goes through the resolver the caller
 * passes in, and its settings file is looked up on disk without being read. Because the resolver
 * is a parameter, the parsing itself knows nothing of the port map; only the system resolver
 * consults it.
 */
#include "BatchPlan.h"

#include "PortAssignment.h"
#include "PortPreferences.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// A line is split at its first tab when no quote stands before it, otherwise character by
// character at blanks outside quotes. A quote before the tab may enclose it, so such a line needs
// the second way. The number of fields is left for ParsePlan to check.
std::optional<QStringList> SplitPlanLine(const QString &line)
{
    // After a tab the rest of the line is one field: a path with blanks needs no quotes there.
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab >= 0 && !line.left(tab).contains(QLatin1Char('"'))) {
        const QString first = line.left(tab).trimmed();
        QString rest = line.mid(tab + 1).trimmed();
        if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')))
            rest = rest.mid(1, rest.size() - 2);
        QStringList fields;
        if (!first.isEmpty())
            fields << first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!rest.isEmpty())
            fields << rest;
        return fields;
    }
    QStringList fields;
    QString current;
    bool inQuotes = false;
    bool hasField = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            // A quote by itself starts a field, so "" gives an empty field here instead of
            // vanishing.
            hasField = true;
        } else if (!inQuotes && c.isSpace()) {
            if (hasField)
                fields << current;
            current.clear();
            hasField = false;
        } else {
            current += c;
            hasField = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (hasField)
        fields << current;
    return fields;
}

std::variant<QList<PlanEntry>, PlanError> ParsePlan(const QStringList &lines, const QString &planFolder,
                                                    const PortResolver &resolvePort)
{
    QList<PlanEntry> entries;
    QStringList seenDevices;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        QString text = lines[i];
        if (text.trimmed().startsWith(QLatin1Char('#')) || text.trimmed().isEmpty())
            continue;
        const std::optional<QStringList> fields = SplitPlanLine(text);
        if (!fields)
            return PlanError{number, QStringLiteral("引用符が閉じていません。")};
        if (fields->size() != 2)
            return PlanError{number, QStringLiteral("「ポート 設定ファイル」の形ではありません。")};

        PlanEntry entry;
        entry.line = number;
        entry.portText = fields->at(0);
        QString problem;
        // A device path is read as the settings file is: from the plan's folder, not from the
        // folder the command happens to be run in.
        QString portText = entry.portText;
        // Only a text with a slash is taken as a path; COM3 or 3 reaches the resolver unchanged.
        if (portText.contains(QLatin1Char('/')) && QDir::isRelativePath(portText))
            portText = QDir::cleanPath(QDir(planFolder).absoluteFilePath(portText));
        const std::optional<PlanPort> port = resolvePort(portText, &problem);
        if (!port)
            return PlanError{number, problem};
        entry.port = port->port;
        entry.device = port->device;

        const QString file = fields->at(1);
        entry.settingsPath = QDir::cleanPath(QDir(planFolder).absoluteFilePath(file));
        const QFileInfo info(entry.settingsPath);
        if (!info.exists())
            return PlanError{number, QStringLiteral("設定ファイルがありません: ") + file};
        if (!info.isFile())
            return PlanError{number, QStringLiteral("設定ファイルではありません: ") + file};

        // The same adapter under two names (its /dev path and its by-id link) is one device.
        const QString canonical =
            entry.device.isEmpty() ? QString() : QFileInfo(entry.device).canonicalFilePath();
        // canonicalFilePath() is empty for a path that does not exist, so the device path is then
        // compared as it stands. A numbered port without a device falls back to its name: port 3
        // gives COM3, and a second line for port 3 is still caught.
        QString key = canonical.isEmpty() ? entry.device : canonical;
        if (key.isEmpty())
            key = QStringLiteral("COM%1").arg(entry.port);
        if (seenDevices.contains(key)) {
            // Both lists grow by one per accepted line, so the index of a key is also the index of
            // its entry.
            const qsizetype first = seenDevices.indexOf(key);
            return PlanError{
                number,
                QStringLiteral("%1 行目と同じ機器です: %2").arg(entries[first].line).arg(entry.portText)};
        }
        seenDevices << key;
        entries << entry;
    }
    if (entries.isEmpty())
        return PlanError{0, QStringLiteral("機器が一台も書かれていません。")};
    return entries;
}

PortResolver SystemPortResolver()
{
    return [](const QString &text, QString *problem) -> std::optional<PlanPort> {
        // COM3, com3 and 3 match; 0, 10 and COM10 do not and, having no slash either, end in the
        // message at the bottom.
        static const QRegularExpression numbered(QStringLiteral("^(?:COM)?([1-9])$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = numbered.match(text);
        if (m.hasMatch()) {
            const int n = m.captured(1).toInt();
            // The port map is read anew for each numbered port. The pattern keeps n within 1 to 9,
            // and an empty path is passed on, not refused.
            const auto devices = ports::resolve(ports::currentState(GetPrefsPath()));
            return PlanPort{n, devices[n].path};
        }
        if (text.contains(QLatin1Char('/'))) {
            const std::optional<ports::PortArgument> given = ports::readPortArgument(text, problem);
            if (!given)
                return std::nullopt;
            return PlanPort{0, given->device};
        }
        *problem =
            QStringLiteral("ポートは COM1 から COM9、1 から 9、または機器のパスで指定して下さい: ") + text;
        return std::nullopt;
    };
}
