// The main window's settings sheet commands driven as the user drives them: the PDF written
// under the name chosen in the file dialog, a target that cannot take it, and the print preview.
#include "DeviceSettings.h"
#include "Globals.h"
#include "MainWindowFixture.h"
#include "NamedCase.h"
#include "PdfTools.h"
#include "Preferences.h"
#include "ReferenceLists.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "SettingsSheet.h"
#include "SheetContent.h"
#include "SmallDisk.h"
#include "TestFolder.h"
#include "frmCV7F.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// Used for the title of the file dialog and for that of the box that reports a failed save.
const QString kPdfTitle = QStringLiteral("PDFに保存");

// The window is started in SetUp, so a test can edit G_Settings straight after openSite, without
// the window's loading replacing the record later.
class SheetCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        window();
    }

    // A settings file of the program with a number and a message, opened in the window.
    QString openSite()
    {
        // Opens the file directly and not through the menu, so no file dialog is recorded and the
        // first request a test sees is the one of its own command. It checks with EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        DeviceSettings record;
        SetDefaultSettings(record, model::FType);
        record.intTelType(1) = teltype::Voice;
        record.strTelNum(1) = QStringLiteral("0312345678");
        record.strCenter(1) = QStringLiteral("D9");
        record.strMessage(3) = QStringLiteral("ｶﾞｽﾓﾚ ｹｲﾎｳ");
        QString path = writeSettings(QStringLiteral("本社.INI"), record);
        EXPECT_TRUE(window().OpenSettingsFile(path));
        return path;
    }

    // Hidden entries are included so that a left-over temporary file shows up. System is included
    // because Qt lists pipes only with that flag, and one of the refused targets is a pipe.
    static QStringList entriesOf(const QString &path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(SheetCommandsTest, savePdfWritesTheSheetOfTheRecordOnScreenUnderTheChosenName)
{
    // The text and the pages of the PDF are read with Poppler's tools, so without them the test is
    // skipped instead of failed.
    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    openSite();
    // An edit not yet saved is on the sheet, which says so.
    G_Settings.strTelNum(1) = QStringLiteral("0471112222");
    // Both folder and name differ from the proposal, 本社.pdf beside the settings file, so a save
    // that ignored the choice would be noticed.
    const QString target = folder.filePath(QStringLiteral("sheets/本社の記録.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("sheets"))));
    kit.answerNextFile(target);
    trigger("mnuSavePdf");

    ASSERT_EQ(kit.fileRequests().size(), 1);
    const FileDialogRequest &request = kit.fileRequests().first();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, kPdfTitle);
    EXPECT_TRUE(request.filter.contains(QStringLiteral("*.pdf")));
    EXPECT_EQ(request.fileName, folder.filePath(QStringLiteral("本社.pdf")));
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();

    // The PDF is the folder's single entry: nothing temporary remains next to it.
    EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("sheets"))),
              QStringList{QStringLiteral("本社の記録.pdf")});
    // Text extracted from a PDF can have blanks where the layout leaves gaps, so they are removed
    // before searching. The expected message contains a blank itself and goes through the same
    // function.
    const QString text = WithoutBlanks(PdfText(target));
    EXPECT_TRUE(text.contains(QStringLiteral("本社.INI（保存していない変更を含む）")));
    EXPECT_TRUE(text.contains(QStringLiteral("0471112222")));
    // The number in the file must be absent. This shows that the sheet is made from the record on
    // screen and not read from the file again.
    EXPECT_FALSE(text.contains(QStringLiteral("0312345678")));
    EXPECT_TRUE(text.contains(WithoutBlanks(QStringLiteral("ｶﾞｽﾓﾚ ｹｲﾎｳ"))));
    EXPECT_LE(PdfPageCount(target), 2);
}

// The same save is run twice on an existing file. After いいえ its three bytes must still be there;
// after はい it must start with the PDF signature.
TEST_F(SheetCommandsTest, anExistingPdfIsReplacedOnlyAfterYes)
{
    openSite();
    const QString target = folder.filePath(QStringLiteral("old.pdf"));
    folder.writeBytes(QStringLiteral("old.pdf"), "old");

    kit.answerNextFile(target);
    kit.answerNext(MsgResult::No);
    trigger("mnuSavePdf");
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes().first().buttons, MsgButtons::YesNo);
    EXPECT_TRUE(kit.boxes().first().text.contains(target));
    EXPECT_EQ(folder.readBytes(QStringLiteral("old.pdf")), QByteArray("old"));

    // Drops what the first round recorded and queued, so the second starts with an empty script.
    kit.clear();
    kit.answerNextFile(target);
    kit.answerNext(MsgResult::Yes);
    trigger("mnuSavePdf");
    EXPECT_TRUE(folder.readBytes(QStringLiteral("old.pdf")).startsWith("%PDF-"));
}

struct RefusedTarget
{
    // Shown as the name of the test case.
    const char *name;
    // Makes the target in the folder and returns its path.
    QString (*make)(const QString &folder);
};

class SheetRefusedTarget : public SheetCommandsTest, public ::testing::WithParamInterface<RefusedTarget>
{
};

TEST_P(SheetRefusedTarget, leavesNothingBehindAndSaysWhy)
{
    openSite();
    const QString place = folder.filePath(QStringLiteral("place"));
    ASSERT_TRUE(QDir().mkpath(place));
    const QString target = GetParam().make(place);
    // Listed after make() has run, since a case may put a folder or a pipe there itself. What is
    // compared is the effect of the save alone.
    const QStringList before = entriesOf(place);

    kit.answerNextFile(target);
    kit.answerNext(MsgResult::Yes); // a folder in the target's place exists: replacing it is asked
    trigger("mnuSavePdf");

    const QList<ShownBox> boxes = kit.boxes();
    ASSERT_FALSE(boxes.isEmpty());
    // The last box is the failure. A replace question can come before it when something already
    // has the target's name.
    const ShownBox &box = boxes.last();
    EXPECT_EQ(box.title, kPdfTitle);
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(box.text.startsWith(QDir::toNativeSeparators(target) +
                                    QStringLiteral(" に PDF を保存できませんでした。")))
        << box.text.toStdString();
    EXPECT_EQ(entriesOf(place), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SheetRefusedTarget,
    ::testing::Values(RefusedTarget{"aMissingFolder",
                                    [](const QString &place) {
                                        // The parent folder is not created, so there is no place
                                        // to put the file.
                                        return place + QStringLiteral("/missing/sheet.pdf");
                                    }},
                      RefusedTarget{"aFolder",
                                    [](const QString &place) {
                                        // A folder already has the name the PDF should get.
                                        QDir().mkpath(place + QStringLiteral("/sheet.pdf"));
                                        return place + QStringLiteral("/sheet.pdf");
                                    }},
                      RefusedTarget{"aPipe",
                                    [](const QString &place) {
                                        const QString path = place + QStringLiteral("/sheet.pdf");
                                        ::mkfifo(QFile::encodeName(path).constData(), 0600);
                                        // Opening a pipe for writing normally waits until someone
                                        // reads from it, so a save that opened this target like a
                                        // file would hang here instead of reporting.
                                        return path;
                                    }}),
    named::CaseName());

// The earlier file is written while there is room and the disk is filled afterwards, so the
// replacement cannot be completed and the old contents have to survive.
TEST_F(SheetCommandsTest, aFullDiskLeavesNoPartOfThePdfAndTheEarlierFileWhole)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    openSite();
    const QString target = disk.filePath(QStringLiteral("sheet.pdf"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    disk.fill();
    const QStringList before = entriesOf(disk.path());

    kit.answerNextFile(target);
    kit.answerNext(MsgResult::Yes);
    trigger("mnuSavePdf");
    // Listed before release(), so the entries are those the failed save left on the full disk.
    const QStringList after = entriesOf(disk.path());
    disk.release();

    // The question whether to replace the file, then the report of the failure.
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_TRUE(kit.boxes().last().text.contains(QStringLiteral("に PDF を保存できませんでした。")));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_EQ(after, before);
}

TEST_F(SheetCommandsTest, printOpensThePreviewOfTheSheetOnA4Portrait)
{
    openSite();
    trigger("mnuPrint");
    auto *preview = window().findChild<QPrintPreviewDialog *>(QStringLiteral("frmPrintPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->windowTitle().contains(QStringLiteral("Corvane 7F")));
    const QPageLayout layout = preview->printer()->pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(pages, nullptr);
    // The preview works out its pages some time after it is shown, so the count is polled instead
    // of read once.
    QTRY_VERIFY(pages->pageCount() >= 1);
    EXPECT_LE(pages->pageCount(), 2);
    preview->close();
}

// On a screen scaled to 200 %, a 1920 x 1080 screen is 960 x 540 logical pixels and a 1366 x 768
// one 683 x 384: the preview opens inside the area a window may take, with its print button in
// sight even where the tool bar is too wide and hides its last buttons behind its arrow.
struct ScreenCase
{
    const char *name;
    // In logical pixels, with the origin that a panel at the left or top edge would shift.
    QRect area;
    bool barOverflows;
};

class SheetPreviewScreen : public SheetCommandsTest, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(SheetPreviewScreen, opensInsideTheScreenWithPrintInSight)
{
    const ScreenCase &c = GetParam();
    // Set before the command, because the preview chooses its size and place when it opens.
    kit.setAvailableScreenArea(c.area);
    openSite();
    trigger("mnuPrint");
    auto *preview = window().findChild<QPrintPreviewDialog *>(QStringLiteral("frmPrintPreview"));
    ASSERT_NE(preview, nullptr);
    QTRY_VERIFY(preview->isVisible());
    // The frame geometry is used, so the title bar and the borders must fit into the area too.
    EXPECT_TRUE(c.area.contains(preview->frameGeometry()))
        << preview->frameGeometry().x() << "," << preview->frameGeometry().y() << " "
        << preview->frameGeometry().width() << "x" << preview->frameGeometry().height();

    auto *bar = preview->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    const auto *print = preview->findChild<QAction *>(QStringLiteral("printAction"));
    ASSERT_NE(print, nullptr);
    // A tool bar that is too narrow hides its last actions first, so being first keeps the print
    // button in sight.
    EXPECT_EQ(bar->actions().first(), print);
    QWidget *button = bar->widgetForAction(const_cast<QAction *>(print));
    ASSERT_NE(button, nullptr);
    QTRY_VERIFY(button->isVisible());
    EXPECT_TRUE(bar->rect().contains(button->geometry()));
    // The button's rectangle is carried over into the dialog's coordinates, since lying inside the
    // bar says nothing if the bar itself is cut off.
    EXPECT_TRUE(preview->rect().contains(QRect(button->mapTo(preview, QPoint()), button->size())));
    // This is the object name Qt gives to the arrow of an overfull tool bar. A missing arrow and a
    // hidden one both count as no overflow.
    const auto *arrow = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_EQ(arrow && arrow->isVisible(), c.barOverflows);
    preview->close();
}

// The panel case starts at 48 and is 635 wide, and 48 + 635 = 683, so it ends at the same right
// edge as the laptop case. A preview placed at x = 0 would fit the one and fail the other.
INSTANTIATE_TEST_SUITE_P(Screens, SheetPreviewScreen,
                         ::testing::Values(ScreenCase{"fullHdAt200", QRect(0, 0, 960, 540), false},
                                           ScreenCase{"laptopAt200", QRect(0, 0, 683, 384), true},
                                           ScreenCase{"laptopAt200WithAPanelOnTheLeft",
                                                      QRect(48, 0, 635, 384), true},
                                           ScreenCase{"laptopAt100", QRect(0, 0, 1366, 728), false}),
                         named::CaseName());

// The preview draws on a printer at the screen's resolution, the PDF at 300 dpi: they lay out the
// same pages.
TEST_F(SheetCommandsTest, thePreviewShowsThePagesOfThePdf)
{
    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    openSite();
    // Twelve long messages push the sheet onto a second page, which the check of the PDF confirms
    // before the preview is opened.
    for (int i = 1; i <= 12; ++i)
        G_Settings.strMessage(i) =
            QStringLiteral("ﾆﾕｳﾘﾖｸ%1 ｶﾞｽﾓﾚ ｹｲﾎｳ ﾀﾞｲ%1ｿｳｺ ﾆﾃ ｲｼﾞｮｳ ｱﾘ ｽｸﾞﾆ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ").arg(i);
    const QString pdf = folder.filePath(QStringLiteral("本社.pdf"));
    kit.answerNextFile(pdf);
    trigger("mnuSavePdf");
    ASSERT_EQ(PdfPageCount(pdf), 2);

    trigger("mnuPrint");
    auto *preview = window().findChild<QPrintPreviewDialog *>(QStringLiteral("frmPrintPreview"));
    ASSERT_NE(preview, nullptr);
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(pages, nullptr);
    QTRY_COMPARE(pages->pageCount(), 2);
    // If both printers had the same resolution, equal pages would prove nothing.
    EXPECT_NE(preview->printer()->resolution(), 300);

    SheetSource source;
    source.filePath = G_SettingsPath;
    // A fixed time, used for both layouts, so the printed date cannot make them differ.
    source.printed = QDateTime(QDate(2026, 5, 20), QTime(15, 0));
    source.answers = G_AnswerList;
    const SettingsSheetContent sheet = MakeSettingsSheet(G_Settings, source);
    // Nothing is drawn on this writer. It is there to supply the page layout at 300 dpi, so its
    // output can go to the null device.
    QPdfWriter writer(QStringLiteral("/dev/null"));
    writer.setResolution(300);
    SetSheetPageLayout(writer);
    const QList<SheetPage> expected = LayOutSettingsSheet(writer.pageLayout(), sheet);
    const QList<SheetPage> shown = LayOutSettingsSheet(preview->printer()->pageLayout(), sheet);
    ASSERT_EQ(shown.size(), expected.size());
    // Compares the texts of each page in their order. An item that moved to the other page at one
    // of the resolutions would show up here.
    for (qsizetype p = 0; p < expected.size(); ++p) {
        QStringList shownTexts;
        QStringList expectedTexts;
        for (const SheetItem &item : shown[p].items)
            shownTexts << item.text;
        for (const SheetItem &item : expected[p].items)
            expectedTexts << item.text;
        EXPECT_EQ(shownTexts, expectedTexts) << "page " << p + 1;
    }
    // The options limit the extraction to page 2, so the file name and the continued heading are
    // not found on page 1 by mistake.
    const QString secondPage = WithoutBlanks(
        PdfText(pdf, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2")}));
    EXPECT_TRUE(secondPage.contains(QStringLiteral("本社.INI")));
    EXPECT_TRUE(secondPage.contains(QStringLiteral("識別コードとメッセージ（続き）")));
    preview->close();
}

} // namespace
