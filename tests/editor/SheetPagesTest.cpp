// The settings sheet's pages: the header that identifies each of them, the fields left for a pen,
// tables that go on over a page break, frames without gaps, and page breaks that do not depend on
// the resolution of the device the sheet is drawn on.
#include "DeviceSettings.h"
#include "Globals.h"
#include "PdfTools.h"
#include "ProgramFolder.h"
#include "ReferenceLists.h"
#include "SettingsSheet.h"
#include "SheetContent.h"
#include "TestFolder.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <gtest/gtest.h>

#include <map>

namespace {

// Every destination in use and twelve messages of two lines: the messages run onto page two.
DeviceSettings twoPageRecord(qint16 modelType)
{
    DeviceSettings r;
    SetDefaultSettings(r, modelType);
    for (int i = 1; i <= 6; ++i) {
        r.intTelType(i) = teltype::Voice;
        r.strTelNum(i) = QStringLiteral("0%1%2").arg(i).arg(123456780 + i);
        r.strCenter(i) = QStringLiteral("D9P%1W2#%2*").arg(i).arg(i * 111111111);
    }
    r.strSikibetu = QStringLiteral("ｿｳｺ");
    for (int i = 1; i <= 12; ++i)
        r.strMessage(i) = QStringLiteral("ﾆﾕｳﾘﾖｸ%1 ｶﾞｽﾓﾚ ｹｲﾎｳ ﾀﾞｲ%1ｿｳｺ ﾆﾃ ｲｼﾞｮｳ ｱﾘ ｽｸﾞﾆ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ").arg(i);
    return r;
}

QPageLayout sheetLayout()
{
    QPdfWriter writer(QStringLiteral("/dev/null"));
    SetSheetPageLayout(writer);
    return writer.pageLayout();
}

qreal contentWidth()
{
    return sheetLayout().paintRect(QPageLayout::Point).width();
}

// The items of a page of that kind, in drawing order.
QList<SheetItem> itemsOf(const SheetPage &page, SheetItem::Kind kind)
{
    QList<SheetItem> items;
    for (const SheetItem &item : page.items) {
        if (item.kind == kind)
            items << item;
    }
    return items;
}

// The boxes of a page by their top edge: one entry a row, its boxes from left to right.
std::map<qreal, QList<QRectF>> rowsOf(const SheetPage &page)
{
    std::map<qreal, QList<QRectF>> rows;
    for (const SheetItem &cell : itemsOf(page, SheetItem::Kind::Cell))
        rows[cell.rect.top()] << cell.rect;
    for (auto &[top, boxes] : rows)
        std::sort(boxes.begin(), boxes.end(),
                  [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    return rows;
}

// Text compared between PDF writers: Qt's printer leaves a kanji that shares its glyph with a
// Kangxi radical as the radical, which the sheet's own PDF puts right; both read alike in NFKC.
QString comparable(const QString &text)
{
    return WithoutBlanks(text).normalized(QString::NormalizationForm_KC);
}

QString pageText(const QString &pdf, int page)
{
    return PdfText(
        pdf, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)});
}

class SheetPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { folder.installDataFiles(); }

    SheetSource source(qint16 modelType, const QString &fileName = QStringLiteral("倉庫２号.INI")) const
    {
        SheetSource s;
        if (!fileName.isEmpty())
            s.filePath = folder.filePath(fileName);
        s.fileTime = QDateTime(QDate(2026, 5, 14), QTime(9, 30));
        s.printed = QDateTime(QDate(2026, 5, 20), QTime(15, 0));
        s.answers = ReadAnswerLists(GetDefaultCfgPath(), modelType).answers;
        return s;
    }

    QString writePdf(const SettingsSheetContent &sheet, const QString &name = QStringLiteral("sheet.pdf"))
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(SettingsSheetPdf(sheet));
        return path;
    }

    TestFolder folder;
};

struct HeaderCase
{
    qint16 modelType;
    QString fileName; // "" for a record never saved
    QStringList onEveryPage;
};

class SheetPageHeader : public SheetPagesTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(SheetPageHeader, namesTheVariantTheFileItsDateAndThePageNumberOnEveryPage)
{
    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const HeaderCase &c = GetParam();
    const QString pdf =
        writePdf(MakeSettingsSheet(twoPageRecord(c.modelType), source(c.modelType, c.fileName)));
    ASSERT_EQ(PdfPageCount(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QString text = WithoutBlanks(pageText(pdf, page));
        EXPECT_TRUE(text.contains(QStringLiteral("%1/2").arg(page))) << page << ": " << text.toStdString();
        for (const QString &expected : c.onEveryPage)
            EXPECT_TRUE(text.contains(WithoutBlanks(expected))) << page << ": " << expected.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, SheetPageHeader,
    ::testing::Values(HeaderCase{model::FType,
                                 QStringLiteral("倉庫２号.INI"),
                                 {QStringLiteral("Corvane 7F"), QStringLiteral("倉庫２号.INI"),
                                  QStringLiteral("保存日時2026/05/14 09:30")}},
                      HeaderCase{model::AType,
                                 QStringLiteral("倉庫２号.INI"),
                                 {QStringLiteral("Corvane 7A"), QStringLiteral("倉庫２号.INI"),
                                  QStringLiteral("保存日時2026/05/14 09:30")}},
                      HeaderCase{model::FType,
                                 QString(),
                                 {QStringLiteral("Corvane 7F"), kUntitledSheetName,
                                  QStringLiteral("保存日時未保存")}}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) {
        return std::string(info.param.fileName.isEmpty()          ? "untitled"
                           : info.param.modelType == model::AType ? "AType"
                                                                  : "FType");
    });

// The customer, the place and the serial number are written on the first page, which carries the
// record's particulars: empty boxes beside their labels, as wide as the page and tall enough for
// handwriting.
TEST_F(SheetPagesTest, theFirstPageHasEmptyBoxesForTheCustomerThePlaceAndTheSerialNumber)
{
    const QList<SheetPage> pages = LayOutSettingsSheet(
        sheetLayout(), MakeSettingsSheet(twoPageRecord(model::FType), source(model::FType)));
    ASSERT_EQ(pages.size(), 2);
    for (const QString &label :
         {QStringLiteral("顧客名"), QStringLiteral("設置場所"), QStringLiteral("本体製造番号")}) {
        const QList<SheetItem> cells = itemsOf(pages[0], SheetItem::Kind::Cell);
        const auto found =
            std::find_if(cells.cbegin(), cells.cend(), [&](const SheetItem &c) { return c.text == label; });
        ASSERT_NE(found, cells.cend()) << label.toStdString();
        ASSERT_NE(found + 1, cells.cend());
        const SheetItem &box = *(found + 1);
        EXPECT_TRUE(found->shaded);
        EXPECT_TRUE(box.text.isEmpty()) << box.text.toStdString();
        EXPECT_FALSE(box.shaded);
        EXPECT_EQ(box.rect.top(), found->rect.top());
        EXPECT_NEAR(box.rect.right(), contentWidth(), 0.01);
        EXPECT_GE(box.rect.height(), 8.0 * 72.0 / 25.4);
        for (const SheetItem &later : itemsOf(pages[1], SheetItem::Kind::Cell))
            EXPECT_NE(later.text, label);
    }
}

struct ContinuedCase
{
    const char *name;
    void (*lengthen)(DeviceSettings &);
    QString heading;      // the band that starts the next page again
    QStringList firstRow; // how the first boxes under it begin
};

class SheetContinuedTable : public SheetPagesTest, public ::testing::WithParamInterface<ContinuedCase>
{
};

TEST_P(SheetContinuedTable, startsAgainOnTheNextPageUnderItsHeadingAndColumnTitles)
{
    const ContinuedCase &c = GetParam();
    DeviceSettings record = twoPageRecord(model::FType);
    c.lengthen(record);
    const SettingsSheetContent sheet = MakeSettingsSheet(record, source(model::FType));
    const QList<SheetPage> pages = LayOutSettingsSheet(sheetLayout(), sheet);
    ASSERT_GE(pages.size(), 2);

    const QList<SheetItem> bands = itemsOf(pages[1], SheetItem::Kind::Band);
    ASSERT_FALSE(bands.isEmpty());
    EXPECT_EQ(bands.first().text, c.heading + QStringLiteral("（続き）"));
    // Right under the band, before any other row of the table.
    QStringList under;
    for (const SheetItem &cell : itemsOf(pages[1], SheetItem::Kind::Cell)) {
        if (cell.rect.top() >= bands.first().rect.bottom() - 0.01 && under.size() < c.firstRow.size())
            under << cell.text;
    }
    ASSERT_EQ(under.size(), c.firstRow.size());
    for (qsizetype i = 0; i < under.size(); ++i)
        EXPECT_TRUE(under[i].startsWith(c.firstRow[i])) << under[i].toStdString();

    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString text = WithoutBlanks(pageText(writePdf(sheet), 2));
    EXPECT_TRUE(
        text.contains(WithoutBlanks(c.heading + QStringLiteral("（続き）") + c.firstRow.join(QString()))))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SheetContinuedTable,
    ::testing::Values(ContinuedCase{"messages",
                                    [](DeviceSettings &) {},
                                    QStringLiteral("識別コードとメッセージ"),
                                    {QStringLiteral("メッセージ")}},
                      ContinuedCase{"destinations",
                                    [](DeviceSettings &r) {
                                        for (int i = 1; i <= 6; ++i)
                                            r.strCenter(i) = QStringLiteral("D9P3W2#") +
                                                             QStringLiteral("1234567890*").repeated(40);
                                    },
                                    QStringLiteral("通報先の設定"),
                                    {QStringLiteral("通報先"), QStringLiteral("通報先の種類"),
                                     QStringLiteral("通報先の電話番号"), QStringLiteral("留守電対応"),
                                     QStringLiteral("必ず通報")}}),
    [](const ::testing::TestParamInfo<ContinuedCase> &info) { return std::string(info.param.name); });

// The messages table: the row after the band is the next message, not the table's first.
TEST_F(SheetPagesTest, theMessagesGoOnFromWhereThePageBrokeThem)
{
    const QList<SheetPage> pages = LayOutSettingsSheet(
        sheetLayout(), MakeSettingsSheet(twoPageRecord(model::FType), source(model::FType)));
    ASSERT_EQ(pages.size(), 2);
    QStringList labels;
    for (const SheetPage &page : pages) {
        for (const SheetItem &cell : itemsOf(page, SheetItem::Kind::Cell)) {
            if (cell.text.startsWith(QStringLiteral("メッセージ")))
                labels << cell.text;
        }
    }
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("メッセージ%1").arg(i);
    EXPECT_EQ(labels, expected);
}

struct FrameCase
{
    const char *name;
    qint16 modelType;
    QString fileName;
    qsizetype headerRows; // how many of the header's rows are kept
};

class SheetFrames : public SheetPagesTest, public ::testing::WithParamInterface<FrameCase>
{
};

// Each row of boxes runs from the left margin to the right one, every box starting where the one
// before it ends: no frame is left open, whatever the header holds.
TEST_P(SheetFrames, everyRowOfBoxesSpansThePrintableWidthWithoutAGap)
{
    const FrameCase &c = GetParam();
    SettingsSheetContent sheet =
        MakeSettingsSheet(twoPageRecord(c.modelType), source(c.modelType, c.fileName));
    sheet.header = sheet.header.mid(0, c.headerRows);
    const qreal width = contentWidth();
    const QList<SheetPage> pages = LayOutSettingsSheet(sheetLayout(), sheet);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        for (const auto &[top, boxes] : rowsOf(pages[p])) {
            EXPECT_NEAR(boxes.first().left(), 0.0, 0.01) << "page " << p + 1 << " row at " << top;
            EXPECT_NEAR(boxes.last().right(), width, 0.01) << "page " << p + 1 << " row at " << top;
            for (qsizetype i = 1; i < boxes.size(); ++i)
                EXPECT_NEAR(boxes[i].left(), boxes[i - 1].right(), 0.01)
                    << "page " << p + 1 << " row at " << top;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, SheetFrames,
    ::testing::Values(FrameCase{"untitled", model::FType, QString(), 4},
                      FrameCase{"saved", model::AType, QStringLiteral("倉庫２号.INI"), 4},
                      FrameCase{"oddHeader", model::FType, QString(), 3},
                      FrameCase{"oneHeaderRow", model::AType, QString(), 1}),
    [](const ::testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

TEST_F(SheetPagesTest, anUntitledRecordsHeaderHasTheRowsOfASavedOnes)
{
    const auto headerOf = [&](const QString &fileName) {
        return MakeSettingsSheet(twoPageRecord(model::FType), source(model::FType, fileName)).header;
    };
    const QList<SheetRow> untitled = headerOf(QString());
    const QList<SheetRow> saved = headerOf(QStringLiteral("倉庫２号.INI"));
    ASSERT_EQ(untitled.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i)
        EXPECT_EQ(untitled[i].label, saved[i].label);
}

struct ResolutionCase
{
    const char *name;
    int dpi; // the printer's; the sheet's own PDF is written at 300
};

class SheetResolution : public SheetPagesTest, public ::testing::WithParamInterface<ResolutionCase>
{
};

// The print preview draws on a printer at the screen's resolution, the PDF at 300 dpi: both break
// their pages on the same rows and draw the same text on each page.
TEST_P(SheetResolution, breaksThePagesOnTheSameRowsAsThePdf)
{
    const SettingsSheetContent sheet = MakeSettingsSheet(twoPageRecord(model::FType), source(model::FType));
    const QString path = folder.filePath(QStringLiteral("printer.pdf"));
    QPrinter printer;
    printer.setResolution(GetParam().dpi);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    SetSheetPageLayout(printer);
    ASSERT_EQ(printer.resolution(), GetParam().dpi);

    QPdfWriter writer(QStringLiteral("/dev/null"));
    writer.setResolution(300);
    SetSheetPageLayout(writer);
    const QList<SheetPage> expected = LayOutSettingsSheet(writer.pageLayout(), sheet);
    const QList<SheetPage> laidOut = LayOutSettingsSheet(printer.pageLayout(), sheet);
    ASSERT_EQ(laidOut.size(), expected.size());
    for (qsizetype p = 0; p < expected.size(); ++p) {
        ASSERT_EQ(laidOut[p].items.size(), expected[p].items.size()) << "page " << p + 1;
        for (qsizetype i = 0; i < expected[p].items.size(); ++i) {
            EXPECT_EQ(laidOut[p].items[i].text, expected[p].items[i].text);
            EXPECT_EQ(laidOut[p].items[i].rect, expected[p].items[i].rect);
        }
    }

    EXPECT_EQ(PaintSettingsSheet(printer, sheet), expected.size());
    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString reference = writePdf(sheet);
    ASSERT_EQ(PdfPageCount(path), PdfPageCount(reference));
    for (int page = 1; page <= PdfPageCount(reference); ++page)
        EXPECT_EQ(comparable(pageText(path, page)).toStdString(),
                  comparable(pageText(reference, page)).toStdString())
            << "page " << page;
}

INSTANTIATE_TEST_SUITE_P(Printers, SheetResolution,
                         ::testing::Values(ResolutionCase{"screen72", 72}, ResolutionCase{"screen96", 96},
                                           ResolutionCase{"screen192", 192},
                                           ResolutionCase{"printer600", 600},
                                           ResolutionCase{"printer1200", 1200}),
                         [](const ::testing::TestParamInfo<ResolutionCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
