// The report a batch leaves, as CSV.
#include "BatchReport.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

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

struct VariantCase
{
    const char *name;
    const char16_t *device;
    const char16_t *file;
    const char16_t *shown;
};

class VariantColumn : public ::testing::TestWithParam<VariantCase>
{
};

// The column says what the device is; the file's variant only beside a device of the other one, or
// where the device never said.
TEST_P(VariantColumn, givesTheDevicesVariant)
{
    const VariantCase &c = GetParam();
    EXPECT_EQ(ReportedVariant(QString::fromUtf16(c.device), QString::fromUtf16(c.file)),
              QString::fromUtf16(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, VariantColumn,
    ::testing::Values(VariantCase{"theFilesVariant", u"Ｆタイプ", u"Ｆタイプ", u"Ｆタイプ"},
                      VariantCase{"theOtherVariant", u"Ａタイプ", u"Ｆタイプ", u"Ａタイプ（ファイルはＦタイプ）"},
                      VariantCase{"theOtherWayRound", u"Ｆタイプ", u"Ａタイプ", u"Ｆタイプ（ファイルはＡタイプ）"},
                      VariantCase{"neverAnswered", u"", u"Ｆタイプ", u"不明（ファイルはＦタイプ）"},
                      VariantCase{"anUnreadableFile", u"Ａタイプ", u"", u"Ａタイプ"},
                      VariantCase{"nothingKnown", u"", u"", u""}),
    named::CaseName());

struct FormulaCase
{
    const char *name;
    const char16_t *text;
    const char16_t *field;
};

class FormulaCells : public ::testing::TestWithParam<FormulaCase>
{
};

// A port, a file name or a cause taken from outside must never become a formula when the report
// is opened in a spreadsheet.
TEST_P(FormulaCells, areWrittenAsText)
{
    EXPECT_EQ(CsvField(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().field));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, FormulaCells,
    ::testing::Values(FormulaCase{"equals", u"=SUM(1+1)", u"'=SUM(1+1)"},
                      FormulaCase{"plus", u"+81", u"'+81"}, FormulaCase{"minus", u"-2+3", u"'-2+3"},
                      FormulaCase{"at", u"@SUM(1+1)/../../dev/ttyUSB0", u"'@SUM(1+1)/../../dev/ttyUSB0"},
                      FormulaCase{"tab", u"\t=1", u"'\t=1"}, FormulaCase{"cr", u"\r=1", u"\"'\r=1\""},
                      FormulaCase{"formulaWithComma", u"=A1,B1", u"\"'=A1,B1\""},
                      FormulaCase{"inner", u"COM1=2", u"COM1=2"}, FormulaCase{"plain", u"/dev/ttyUSB0", u"/dev/ttyUSB0"},
                      FormulaCase{"empty", u"", u""}),
    named::CaseName());

} // namespace
