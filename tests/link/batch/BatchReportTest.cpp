// The report a batch leaves, as CSV.
#include "BatchReport.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchReport, isUtf8WithAByteOrderMarkCrLfAndQuotedWhereCsvNeedsIt)
{
    BatchReportRow row;
    row.start = QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7));
    row.port = QStringLiteral("COM1");
    row.device = QStringLiteral("/dev/ttyUSB0");
    row.settingsFile = QStringLiteral("/s/東京,\"本社\".ini");
    row.result = QStringLiteral("書き込み完了");
    row.blocksWritten = 12;
    row.seconds = 9.84;
    const QByteArray csv = BatchReportCsv({row});
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = csv.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(
        QString::fromUtf8(lines[1]),
        QStringLiteral(
            "2026/12/16 09:05:07,COM1,/dev/ttyUSB0,,,,\"/s/東京,\"\"本社\"\".ini\",書き込み完了,12,,9.8\r"));
    EXPECT_TRUE(lines[2].isEmpty());
}

} // namespace
