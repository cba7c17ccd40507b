/*
 * Turns the rows of a batch into the bytes of a CSV file. BatchReportCsv passes each cell through
 * CsvField and joins them, while ReportedVariant is called earlier, as the runner fills its rows.
 * No state is kept between calls, so the runner can build the report once at creation and again at
 * the end.
 */
#include "BatchReport.h"

#include <QStringList>

QString ReportedVariant(const QString &deviceVariant, const QString &fileVariant)
{
    // Both empty gives an empty cell; only a named file variant can lead to "不明".
    if (fileVariant.isEmpty() || deviceVariant == fileVariant)
        return deviceVariant;
    const QString file = QStringLiteral("（ファイルは") + fileVariant + QStringLiteral("）");
    return (deviceVariant.isEmpty() ? QStringLiteral("不明") : deviceVariant) + file;
}

QString CsvField(const QString &text)
{
    QString field = text;
    // A cell that begins like a formula is one when the report is opened in a spreadsheet: a port
    // or a file name written "=..." or "@..." would be run, not shown. A leading apostrophe
    // makes the spreadsheet show it as text.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Goes before the quoting so that the apostrophe lands inside the quotes: =1,2 becomes
    // "'=1,2". The empty check guards front().
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\r')) && !field.contains(QLatin1Char('\n')))
        return field;
    // Doubling precedes the wrapping, or the outer quotes would be doubled too: a"b becomes
    // "a""b".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QByteArray BatchReportCsv(const QList<BatchReportRow> &rows)
{
    // The order must match that of the fields below, since nothing else ties a value to its
    // column.
    const QStringList header{
        QStringLiteral("開始時刻"),         QStringLiteral("ポート"), QStringLiteral("機器"),
        QStringLiteral("USBシリアル番号"),  QStringLiteral("機種"),   QStringLiteral("本体バージョン"),
        QStringLiteral("設定ファイル"),     QStringLiteral("結果"),   QStringLiteral("書き込んだブロック数"),
        QStringLiteral("書き込む前の設定"), QStringLiteral("秒数")};
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const BatchReportRow &row : rows) {
        // A start not yet set gives an empty cell. QString::number ignores the locale, so 12.34
        // seconds is 12.3, never with a decimal comma.
        const QStringList fields{row.start.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                                 row.port,
                                 row.device,
                                 row.usbSerial,
                                 row.variant,
                                 row.deviceVersion,
                                 row.settingsFile,
                                 row.result,
                                 QString::number(row.blocksWritten),
                                 row.backup,
                                 QString::number(row.seconds, 'f', 1)};
        QStringList quoted;
        for (const QString &field : fields)
            quoted << CsvField(field);
        bytes += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return bytes;
}
