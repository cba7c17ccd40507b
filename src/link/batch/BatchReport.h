// The record a batch leaves: one CSV row per device, in UTF-8 with a byte-order mark and CR LF,
// so that spreadsheet programs on a Japanese desktop open it with its text intact.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct BatchReportRow
{
    QDateTime start;
    QString port;      // as the plan names it
    QString device;    // the device path
    QString usbSerial; // the adapter's serial number, "" when it has none
    QString variant; // the device's, as ReportedVariant says it
    QString deviceVersion;
    QString settingsFile;
    QString result; // "書き込み完了", "変更なし" or "失敗：" and the cause
    int blocksWritten = 0;
    QString backup;
    double seconds = 0;
};

// The 機種 column: the variant the device answered as, with the file's beside it when the device is
// of the other variant ("Ａタイプ（ファイルはＦタイプ）"), so that the row does not pass the file's
// variant off as the device's; "不明（ファイルはＦタイプ）" for a device that never answered.
QString ReportedVariant(const QString &deviceVariant, const QString &fileVariant);

// The field as CSV holds it: in double quotes, with its quotes doubled, when it has a comma, a
// quote or a line end; as it is otherwise. A field that a spreadsheet would take for a formula
// (beginning with =, +, -, @, a tab or CR) begins with an apostrophe, so it shows as text.
QString CsvField(const QString &text);

// The whole file: the byte-order mark, the header and a row for each device.
QByteArray BatchReportCsv(const QList<BatchReportRow> &rows);
