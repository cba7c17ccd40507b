// "設定ファイルと比較" driven through the real main window: the file dialog and boxes answered by the
// scripted toolkit, the settings files in a temporary program folder.
#include "Caption.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "MainWindowFixture.h"
#include "NamedCase.h"
#include "PrintQString.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferProtocol.h"
#include "frmCV7F.h"
#include "frmCompareDevice.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// Expected both as the title of the file dialog and as that of the window comparing with a file; a
// comparison with the device has its own title.
const QString kCompareTitle = QStringLiteral("設定ファイルと比較");

// Runs the comparison from its menu action to the window it opens. Tests open a file, call
// compareWith, read the result, and call closeComparison before comparing again.
class CompareFileTest : public MainWindowFixture
{
protected:
    // The variant is set before window() is called here, so the main window is first used by these
    // tests with the F type in place.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        G_ModelType = model::FType;
        window();
    }

    // Returns a fresh record on each call, so a test can alter its copy and know exactly which
    // fields differ from the file written earlier. The half-width katakana message also takes text
    // outside ASCII through the file.
    static DeviceSettings siteRecord(qint16 modelType)
    {
        DeviceSettings record;
        SetDefaultSettings(record, modelType);
        record.intTelType(1) = teltype::Voice;
        record.strTelNum(1) = QStringLiteral("0312345678");
        record.strCenter(1) = QStringLiteral("D9");
        record.strMessage(2) = QStringLiteral("ｿｳｺ");
        return record;
    }

    // Chooses the file in the comparison's dialog; the compare window it opened, if any.
    frmCompareDevice *compareWith(const std::optional<QString> &path)
    {
        // Clearing first means that the boxes and file requests read afterwards belong to this
        // comparison alone. The answer has to be queued before the action is triggered, because
        // the dialog asks for it while the action runs. An empty optional stands for a cancelled
        // dialog.
        kit.clear();
        kit.answerNextFile(path);
        trigger(QStringLiteral("mnuCompareFile"));
        return window().findChild<frmCompareDevice *>();
    }

    // After this call the pointer passed in is dangling. compareWith looks for any comparison
    // window under the main window, so one left open could be returned in place of the next.
    void closeComparison(frmCompareDevice *shown)
    {
        shown->cmdClose->click();
        // No event loop runs between the steps of a test, so the deferred deletion is carried out
        // by hand here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window().findChild<frmCompareDevice *>(), nullptr);
    }

    // Each row is the item, the screen's value and the other side's value, in the order listed.
    static QList<QStringList> rowsOf(const frmCompareDevice *shown)
    {
        QList<QStringList> rows;
        for (int i = 0; i < shown->lvwDifferences->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = shown->lvwDifferences->topLevelItem(i);
            rows.append({item->text(0), item->text(1), item->text(2)});
        }
        return rows;
    }
};

// Compares twice: first with the file that is open, then with another file while the screen holds
// an unsaved edit. The second half also proves that comparing only reads, by checking the state
// around the record as well as the record itself.
TEST_F(CompareFileTest, listsTheDifferencesUnderTheScreenAndTheFilesNameAndLeavesTheRecordAsItWas)
{
    const QString site = writeSettings(QStringLiteral("site.INI"), siteRecord(model::FType));
    open(site);

    // The file on screen, unchanged: the same.
    frmCompareDevice *same = compareWith(site);
    ASSERT_NE(same, nullptr) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(kit.fileRequests().size(), 1);
    EXPECT_FALSE(kit.fileRequests()[0].save);
    EXPECT_EQ(kit.fileRequests()[0].title, kCompareTitle);
    EXPECT_EQ(kit.fileRequests()[0].filter, settingsfile::kFilter);
    EXPECT_EQ(same->windowTitle(), kCompareTitle);
    EXPECT_EQ(same->lblResult->text(), QStringLiteral("site.INI の設定は、画面の設定と同じです。"));
    // With nothing to list, the list is hidden and only the sentence remains.
    EXPECT_FALSE(same->lvwDifferences->isVisible());
    closeComparison(same);

    // Another file, against a record edited on screen and not saved. The accepted number after a
    // blank one never reaches a device: no difference.
    DeviceSettings other = siteRecord(model::FType);
    // Two fields change in the file and one on screen, three in all, yet the window must count 2,
    // since the accepted number is left out.
    other.strTelNum(1) = QStringLiteral("0459998888");
    other.strRecNumber(2) = QStringLiteral("0311112222");
    const QString otherPath = writeSettings(QStringLiteral("other.INI"), other);
    // Flipping the value makes a difference whatever the default is; the expected texts below are
    // derived from it in the same way.
    G_Settings.blnBlackOut = !G_Settings.blnBlackOut;
    // Taken after the edit, so the later check covers the unsaved change too.
    const DeviceSettings shown = G_Settings;
    const QString title = window().windowTitle();
    const QStringList recent = RecentFiles.texts();
    // The headings expected below carry the unsaved mark, which needs this to hold first.
    ASSERT_TRUE(IsSettingsChanged());

    frmCompareDevice *differs = compareWith(otherPath);
    ASSERT_NE(differs, nullptr) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(differs->lblResult->text(),
              QStringLiteral("other.INI の設定は、画面の設定(未保存)と 2 項目違います。"));
    const QTreeWidgetItem *header = differs->lvwDifferences->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}),
              (QStringList{QStringLiteral("項目"), QStringLiteral("画面の設定(未保存)"),
                           QStringLiteral("other.INI")}));
    const QString screenBlackOut = shown.blnBlackOut ? QStringLiteral("する") : QStringLiteral("しない");
    const QString fileBlackOut = shown.blnBlackOut ? QStringLiteral("しない") : QStringLiteral("する");
    // The order counts as well: the power failure item comes before the destination's number, and
    // the screen's value before the file's.
    EXPECT_EQ(rowsOf(differs),
              (QList<QStringList>{{QStringLiteral("停電や復電時に通報する"), screenBlackOut, fileBlackOut},
                                  {QStringLiteral("通報先1：通報先の電話番号"), QStringLiteral("0312345678"),
                                   QStringLiteral("0459998888")}}));

    // The record, its file, its title, its unsaved state and the recent list are as they were.
    EXPECT_EQ(G_Settings, shown);
    // Still the file that was opened, not the one compared with.
    EXPECT_EQ(G_SettingsPath, site);
    EXPECT_EQ(G_ModelType, model::FType);
    EXPECT_EQ(window().windowTitle(), title);
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(RecentFiles.texts(), recent);
    // The box on the page must not have taken over the other file's 0459998888.
    EXPECT_EQ(window().findChild<QLineEdit *>(QStringLiteral("txtTelNum(1)"))->text(),
              QStringLiteral("0312345678"));
    closeComparison(differs);
}

// Cancelling is not an error: no window opens and no box is shown.
TEST_F(CompareFileTest, aCancelledDialogComparesNothing)
{
    open(writeSettings(QStringLiteral("site.INI"), siteRecord(model::FType)));
    const DeviceSettings before = G_Settings;
    EXPECT_EQ(compareWith(std::nullopt), nullptr);
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_EQ(G_Settings, before);
}

// What the comparison window calls its two sides: the record on screen is always the screen's,
// marked unsaved when its file does not hold it; the other side is the device or the other file.
struct TitleCase
{
    const char *name;
    bool device; // against a device's settings (else against other.INI)
    ScreenRecord record;
    // The start of the result sentence, up to and including the particle; the test adds the ending
    // for differing or equal settings.
    QString heading;
    QString recordColumn;
    QString otherColumn;
};

// Builds the comparison window directly from titles and a list, without the main window or any
// file.
class ComparisonTitleTexts : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(ComparisonTitleTexts, nameTheScreensRecordAndTheOtherSide)
{
    const TitleCase &c = GetParam();
    const ComparisonTitles titles =
        c.device ? ComparisonTitles::withDevice(QStringLiteral("Corvane 7F"), c.record)
                 : ComparisonTitles::withFile(QStringLiteral("other.INI"), c.record);
    // Made-up rows: the window takes the list as given, so only its length, 2, reaches the
    // sentence.
    const QList<SettingsDifference> differences{{QStringLiteral("停電通報"), QStringLiteral("1"), QStringLiteral("0")},
                                                {QStringLiteral("電話番号1"), QStringLiteral("0312345678"),
                                                 QStringLiteral("0459998888")}};
    frmCompareDevice differs(titles, differences);
    EXPECT_EQ(differs.lblResult->text(), c.heading + QStringLiteral(" 2 項目違います。"));
    const QTreeWidgetItem *header = differs.lvwDifferences->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}),
              (QStringList{QStringLiteral("項目"), c.recordColumn, c.otherColumn}));
    // An empty list selects the sentence for equal settings, which follows the heading without a
    // space, unlike the one with a count.
    frmCompareDevice same(titles, {});
    EXPECT_EQ(same.lblResult->text(), c.heading + QStringLiteral("同じです。"));
    // The window title depends on the other side only; saved or unsaved makes no difference to it.
    EXPECT_EQ(same.windowTitle(), c.device ? QStringLiteral("本体の設定と比較") : kCompareTitle);
}

// Both kinds of other side are paired with both record states. The state changes the heading and
// the record's column, never the other column. For a device the heading uses its name, while the
// column has a general word for the unit.
INSTANTIATE_TEST_SUITE_P(
    Sides, ComparisonTitleTexts,
    ::testing::Values(TitleCase{"deviceAgainstASavedRecord", true, ScreenRecord::Saved,
                                QStringLiteral("Corvane 7Fの設定は、画面の設定と"), QStringLiteral("画面の設定"),
                                QStringLiteral("本体")},
                      TitleCase{"deviceAgainstAnUnsavedRecord", true, ScreenRecord::Unsaved,
                                QStringLiteral("Corvane 7Fの設定は、画面の設定(未保存)と"),
                                QStringLiteral("画面の設定(未保存)"), QStringLiteral("本体")},
                      TitleCase{"fileAgainstASavedRecord", false, ScreenRecord::Saved,
                                QStringLiteral("other.INI の設定は、画面の設定と"), QStringLiteral("画面の設定"),
                                QStringLiteral("other.INI")},
                      TitleCase{"fileAgainstAnUnsavedRecord", false, ScreenRecord::Unsaved,
                                QStringLiteral("other.INI の設定は、画面の設定(未保存)と"),
                                QStringLiteral("画面の設定(未保存)"), QStringLiteral("other.INI")}),
    named::CaseName());

// The main window's record is unsaved while it has no file or holds edits its file does not; an
// edit taken back is saved again.
TEST_F(CompareFileTest, theScreensRecordIsUnsavedWithoutAFileOrWithEditsItsFileDoesNotHold)
{
    // Nothing has been opened yet, so the record has no file to be saved in.
    ASSERT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_EQ(CurrentScreenRecord(), ScreenRecord::Unsaved);
    EXPECT_EQ(ComparisonTitles::withDevice(QString(), QStringLiteral("Corvane 7F")).recordColumn,
              QStringLiteral("画面の設定(未保存)"));

    open(writeSettings(QStringLiteral("site.INI"), siteRecord(model::FType)));
    EXPECT_EQ(CurrentScreenRecord(), ScreenRecord::Saved);
    EXPECT_EQ(ComparisonTitles::withDevice(QStringLiteral("site.INI"), QStringLiteral("Corvane 7F")).record,
              QStringLiteral("画面の設定"));
    EXPECT_EQ(ComparisonTitles::withFile(QStringLiteral("other.INI")).recordColumn, QStringLiteral("画面の設定"));

    // Kept so that the edit can be taken back exactly at the end.
    const QString number = G_Settings.strTelNum(1);
    G_Settings.strTelNum(1) = QStringLiteral("0459998888");
    EXPECT_EQ(CurrentScreenRecord(), ScreenRecord::Unsaved);
    EXPECT_EQ(ComparisonTitles::withDevice(QStringLiteral("site.INI"), QStringLiteral("Corvane 7F")).record,
              QStringLiteral("画面の設定(未保存)"));
    EXPECT_EQ(ComparisonTitles::withFile(QStringLiteral("other.INI")).recordColumn,
              QStringLiteral("画面の設定(未保存)"));

    // Putting the old number back is enough, without saving: the state follows from what the
    // record holds, not from whether it was ever touched.
    G_Settings.strTelNum(1) = number;
    EXPECT_EQ(CurrentScreenRecord(), ScreenRecord::Saved);
}

// One file that the comparison must turn down. The file is made inside the test, because its path
// depends on that test's temporary folder.
struct RefusedFile
{
    const char *name;
    // Writes the file into the folder and returns its path.
    std::function<QString(const TestFolder &)> arrange;
    // The texts of the boxes shown, in order; "%1" stands for the file's path.
    QStringList boxes;
};

class CompareRefused : public CompareFileTest, public ::testing::WithParamInterface<RefusedFile>
{
};

// Whatever the reason for refusing, the boxes must match exactly in number, text and order, and
// the open record must survive with its path and variant.
TEST_P(CompareRefused, showsTheMessageAndNoComparison)
{
    const QString site = writeSettings(QStringLiteral("site.INI"), siteRecord(model::FType));
    open(site);
    // An unsaved edit, so that reloading the record from its file by mistake would show up as a
    // difference below.
    G_Settings.strTelNum(2) = QStringLiteral("0471234567");
    const DeviceSettings before = G_Settings;
    const QString path = GetParam().arrange(folder);

    EXPECT_EQ(compareWith(path), nullptr);
    QStringList expected;
    // The texts are const, so each is copied before the path is put in. A text without the mark
    // passes through unchanged.
    for (const QString &text : GetParam().boxes)
        expected << QString(text).replace(QStringLiteral("%1"), path);
    EXPECT_EQ(kit.boxTexts(), expected);
    // A refusal must not leave the wait cursor on.
    EXPECT_FALSE(kit.waitCursorOn());
    EXPECT_EQ(G_Settings, before);
    EXPECT_EQ(G_SettingsPath, site);
    // Matters most for the file of the other variant, which must not switch the program over to
    // its own type.
    EXPECT_EQ(G_ModelType, model::FType);
}

// The cases run from a bad value in a proper settings file to a proper file of the wrong variant.
// The device case ignores the folder and names /dev/zero, which exists but never ends when read,
// so it has to be refused by its kind and not by its content.
INSTANTIATE_TEST_SUITE_P(
    Files, CompareRefused,
    ::testing::Values(
        RefusedFile{
            "aValueThatCannotBeRead",
            [](const TestFolder &f) {
                // The section is right and only the value is not a number, so the message has to
                // name both the key and the value.
                f.writeBytes(
                    QStringLiteral("bad.INI"),
                    textfile::encodeLines({QStringLiteral("[設定]"), QStringLiteral("呼出タイマー=長め")}));
                return f.filePath(QStringLiteral("bad.INI"));
            },
            {QStringLiteral("%1は開けませんでした\r\n「呼出タイマー」の値「長め」を読み取れません。")}},
        RefusedFile{"aDevice",
                    [](const TestFolder &) { return QStringLiteral("/dev/zero"); },
                    {QStringLiteral(
                        "%1は開けませんでした\r\n通常のファイルではありません（デバイスやパイプなど）。")}},
        RefusedFile{
            "notASettingsFile",
            [](const TestFolder &f) {
                // A readable text file without the settings section. Two boxes are expected here,
                // first the reason and then the general message that the file could not be opened.
                f.writeBytes(QStringLiteral("notes.INI"), textfile::encodeLines({QStringLiteral("メモ")}));
                return f.filePath(QStringLiteral("notes.INI"));
            },
            {QStringLiteral(
                 "指定されたファイルは、設定ファイルではありません。\r\n%1\r\n（[設定] の項目がありません）"),
             QStringLiteral("%1は開けませんでした")}},
        RefusedFile{"theOtherVariant",
                    [](const TestFolder &f) {
                        DeviceSettings record;
                        SetDefaultSettings(record, model::AType);
                        QString path = f.filePath(QStringLiteral("seven-a.INI"));
                        // The file is written in full and is valid in itself, so only its variant
                        // can cause the refusal. A lambda that returns a value cannot use ASSERT,
                        // hence EXPECT. The expected text gives the file's name alone, without its
                        // path.
                        EXPECT_EQ(settingsfile::write(path, true, record), 0);
                        return path;
                    },
                    {QStringLiteral("seven-a.INI は Corvane 7A の設定で、画面の設定は Corvane 7F の設定です。"
                                    "機種が違うため比べられません。")}}),
    named::CaseName());

} // namespace
