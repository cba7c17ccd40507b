// The transfer wizard driven through its buttons on the offscreen platform, with the device
// simulator at the other end of the cable.
#include "frmSendData21.h"
#include "BottomMessageStrip.h"
#include "ClickGuard.h"
#include "ComuniStatus.h"
#include "DeviceBackup.h"
#include "ElidedLabel.h"
#include "CtsLamp.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "PrintQString.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SessionEndWatcher.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferEngine.h"
#include "TransferOwner.h"
#include "TransferProtocol.h"
#include "VbError.h"
#include "frmDontShow.h"
#include "mdlComm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The clock that SetUp hands to StartLinkTest. It comes back in expected values: the backup name
// 20261215-090507-7F.INI, the diagnostics heading 2026/12/15 09:05 and the time stamp of the
// system log entry. The last is computed from this constant, but the other two are written out as
// literals and must be changed with it.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));
// The colours are compared exactly. Black is the lamp before a transfer and the ordinary bottom
// line, green the lamp after a finished transfer with the device still on, and red a dropped CTS
// or a failed transfer, whose bottom line is red as well.
const QColor kBlack(0, 0, 0);
const QColor kRed(0xFF, 0, 0);
const QColor kGreen(0, 0xFF, 0);

const QString kStep1Text =
    QStringLiteral("本体の電源スイッチをOFFにします。\r\n"
                   "入力信号線や、携帯電話機のプラグを本体に接続している場合は外します。\r\n"
                   "次に、ＡＣアダプタをコンセントに差し込み、ＤＣプラグを本体に差し込みます。\r\n"
                   "本体とパソコンをUSBケーブルで接続します。\r\n"
                   "準備が出来たら、[次へ] のボタンをクリックしてください。");
const QString kStep2Text = QStringLiteral("本体の電源スイッチをONにします。\r\n"
                                          "ONにすると、すぐに設定内容の転送が始まります");
const QString kStep3Text = QStringLiteral("設定内容の転送が終了しました。\r\n"
                                          "本体の電源スイッチをOFFにしてから[OK]をクリックして下さい。");
const QString kCableBottom = QStringLiteral("USB通信ケーブル、通信ポート、ＡＣアダプターを確認して下さい。");
// The failure page of a write that kept no settings from the device. When a backup was made, a
// line with its path stands between these two sentences, so the test for that case spells the page
// out instead of using this constant.
const QString kFailedText = QStringLiteral("設定内容の転送が失敗しました。\r\n"
                                           "[ｷｬﾝｾﾙ]ボタンをクリックしてウィンドウを閉じて下さい。");
// The same box text is expected whether the port turns out to be busy while the wizard loads or
// only when the transfer tries to open it.
const QString kPortBusy = QStringLiteral(
    "選択されているポートは使用中、もしくは使用できません。\r\n"
    "他のアプリケーションでご使用の場合は、別のポートを選択するかアプリケーションを終了して下さい。\r\n"
    "この設定ソフトのみをご使用の場合は、もう一度ポートを選択し直してみて下さい。");

// The main window as the wizard sees it: records each call-back and whether the window was
// visible again when it came.
class RecordingOwner final : public TransferOwner
{
public:
    // Hands out the address of a member, so this object has to outlive the wizard. TearDown sees
    // to that by deleting the wizard before the fixture's members are destroyed.
    QWidget *ownerWindow() override { return &window; }
    // The visibility is taken at the moment of the call. An expected "(shown)" therefore proves
    // that the main window was back before the wizard reported to it, not merely by the end of the
    // test.
    void DataReaded() override { calls << record(QStringLiteral("DataReaded")); }
    void DataWrited() override { calls << record(QStringLiteral("DataWrited")); }
    // Tests set the flag before openWizard, because the window title and the main message are
    // expected to speak of the comparison as soon as the wizard is open.
    bool readsForComparison() const override { return comparing; }

    QWidget window;
    bool comparing = false;
    QStringList calls;

private:
    QString record(const QString &name) const
    {
        return name + (window.isVisible() ? QStringLiteral(" (shown)") : QStringLiteral(" (hidden)"));
    }
};

// A test starts a simulator, maps it with useSimulator, opens the wizard and clicks its buttons. A
// click on cmdNext at STEP 1 runs the transfer inside the call and returns when it has ended, so
// the lines after it see the result. Whatever is shown in between has to be caught with an
// OnStepLine hook, which runs while the transfer is under way.
class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.installDataFiles();
        StartLinkTest(kNow);
        // The settings are those of the F variant, which is what the default simulator answers as.
        // Tests that want a mismatch start the simulator with "--model A".
        SetDefaultSettings(G_Settings, model::FType);
        diagnostics = std::make_unique<frmDontShow>();
        // The main window has to be visible first, otherwise the tests could not tell that the
        // wizard hides it and brings it back.
        owner.window.show();
    }
    void TearDown() override
    {
        // A wizard that has closed may already have deleted itself. The QPointer is then null and
        // the delete does nothing. Tests that leave the wizard open, such as those for the
        // diagnostics key, rely on this line to remove it while the owner and the diagnostics
        // window still exist.
        delete wizard.data();
        diagnostics.reset();
        EndLinkTest();
    }

    void useSimulator(SimProcess &sim, bool autoDetect) { UseSimulatorAsCom3(sim, autoDetect); }

    // The device holds the settings of another site.
    void loadOtherSite(SimProcess &sim)
    {
        // Works on a copy, so the settings that a write sends stay as they are. One different
        // telephone number is enough to make the device's contents differ from them, and a write
        // over such a device keeps a backup. G_Settings must already be filled in when this is
        // called.
        DeviceSettings other = G_Settings;
        other.strTelNum(1) = QStringLiteral("0459876543");
        folder.writeBytes(QStringLiteral("other.bin"), MemoryHolding(other));
        ASSERT_TRUE(sim.command(QStringLiteral("load ") + folder.filePath(QStringLiteral("other.bin")))
                        .startsWith(QLatin1String("OK")));
    }

    frmSendData21 &openWizard(bool readMode)
    {
        // The returned reference is good until the wizard's deferred deletion is carried out.
        // Tests may still look at its labels after it has closed, but not after wizardGone() has
        // returned true.
        wizard = frmSendData21::open(&owner, readMode);
        return *wizard;
    }

    QImage picture(const QString &fileName) const
    {
        // Both pictures are brought to the same pixel format, because QImage's comparison also
        // fails when just the formats differ. shownPicture() does the same with the label's
        // pixmap.
        return QImage(folder.filePath(fileName)).convertToFormat(QImage::Format_RGB32);
    }
    QImage shownPicture() const
    {
        return wizard->imgPctView->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A log that does not exist reads as an empty list, so a test that expects lines fails on its
    // own comparison.
    QStringList logLines() const { return textfile::readLines(TransferLogPath()).value_or(QStringList()); }

    // Presses Ctrl+Shift+D (or another combination) on a control of the wizard and tells
    // whether the diagnostics window came up; it is hidden again afterwards.
    bool diagnosticsKeyOpens(Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier)
    {
        // A window left open by an earlier key press would count as a success, so it is hidden
        // before the key is sent.
        diagnostics->hide();
        QTest::keyClick(wizard->lblStepMsg, Qt::Key_D, modifiers);
        const bool shown = diagnostics->isVisible();
        diagnostics->hide();
        return shown;
    }

    // The wizard has closed and deleted itself.
    bool wizardGone()
    {
        // deleteLater() takes effect when an event loop gets round to it, and a test body has none
        // running around it. Delivering the pending deletions by hand makes the QPointer go null
        // here. This call ends the life of the wizard, so it comes last in the tests that use it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return wizard.isNull();
    }

    // Declared first and so destroyed last, after the toolkit, the diagnostics window and the
    // owner.
    TestFolder folder;
    ScriptedToolkit kit;
    std::unique_ptr<frmDontShow> diagnostics;
    RecordingOwner owner;
    QPointer<frmSendData21> wizard;
};

TEST_F(WizardTest, aWriteWalksFromStep1ToTheClosingPageAndHandsBackToTheOwner)
{
    // With "--auto-on" the device answers without further help. A simulator started without it
    // stays switched off, and the transfer would wait for the model code.
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);

    EXPECT_FALSE(owner.window.isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("設定内容の転送"));
    EXPECT_EQ(w.lblMainMsg->text(),
              QStringLiteral("Corvane 7F に設定内容を転送します。画面の指示に従って作業をしてください。\r\n"
                             "作業を中止するときは [ｷｬﾝｾﾙ] ボタンをクリックしてください。"));
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("STEP 1"));
    EXPECT_EQ(w.lblStepMsg->text(), kStep1Text);
    EXPECT_EQ(shownPicture(), picture(QStringLiteral("Step1.bmp")));
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("次へ"));
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    EXPECT_TRUE(w.cmdCancel->isVisible());
    EXPECT_FALSE(w.pctProgress->isVisible());
    EXPECT_EQ(w.shpCts->fillColor(), kBlack);
    EXPECT_EQ(w.M_Step, 1);

    // What STEP 2 shows while the tool waits for the device's model code.
    struct
    {
        QString heading, text;
        // The starting values are the opposite of what is expected further down. If the hook never
        // runs, the checks fail instead of passing on leftovers.
        bool nextEnabled = true, cancelUsable = false, step2Picture = false;
        qint16 step = 0;
    } step2;
    // STEP 2 exists only while the click on cmdNext is running, and by the time the click returns
    // the page is already STEP 3. The hook therefore copies what it sees into step2, and the
    // checks are made afterwards.
    OnStepLine waiting(QStringLiteral("受信：機種ｺｰﾄﾞ待ち"), [&] {
        step2 = {w.lblStepNumb->text(),
                 w.lblStepMsg->text(),
                 w.cmdNext->isEnabled(),
                 w.cmdCancel->isVisible() && w.cmdCancel->isEnabled(),
                 shownPicture() == picture(QStringLiteral("Step2.bmp")),
                 w.M_Step};
    });

    w.cmdNext->click();

    EXPECT_EQ(step2.heading, QStringLiteral("STEP 2"));
    EXPECT_EQ(step2.text, kStep2Text);
    EXPECT_FALSE(step2.nextEnabled);
    EXPECT_TRUE(step2.cancelUsable);
    EXPECT_TRUE(step2.step2Picture);
    EXPECT_EQ(step2.step, 2);

    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    // The pages alone would not prove that anything was sent, so the simulator is asked whether
    // blocks reached it.
    EXPECT_GT(sim.blocksWritten(), 0);
    EXPECT_EQ(w.M_Step, 3);
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("STEP 3"));
    EXPECT_EQ(w.lblStepMsg->text(), kStep3Text);
    EXPECT_EQ(shownPicture(), picture(QStringLiteral("Step3.bmp")));
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("OK"));
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_FALSE(w.cmdCancel->isVisible());
    EXPECT_TRUE(w.pctProgress->isVisible());
    EXPECT_EQ(w.prgCommStep->value(), 100);
    EXPECT_EQ(w.pctBottomMsg->text(), QStringLiteral("設定内容の転送が終了しました。"));
    EXPECT_EQ(w.pctBottomMsg->color(), kBlack);
    EXPECT_EQ(w.shpCts->fillColor(), kGreen);
    // The owner hears nothing when the transfer ends. It is checked again on the closing page,
    // since the call must come only when the user closes the wizard.
    EXPECT_TRUE(owner.calls.isEmpty());

    // The user switches the device off: the line watch sees CTS drop.
    ASSERT_TRUE(sim.command(QStringLiteral("off")).startsWith(QLatin1String("OK")));
    // The lamp follows the line through events, so the test has to let them run and wait for the
    // change. The next button must stay usable whatever CTS says.
    EXPECT_TRUE(WaitUntil([&] { return w.shpCts->fillColor() == kRed; }));
    EXPECT_TRUE(w.cmdNext->isEnabled());

    // The second press of the same button turns STEP 3 into the closing page. There the two
    // buttons swap roles: cmdNext disappears and cmdCancel, now captioned as the close button, is
    // the way out.
    w.cmdNext->click();
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("転送終了後の確認"));
    EXPECT_EQ(w.lblStepMsg->text(),
              QStringLiteral("設定は正常に終了しました。\r\n"
                             "設定された内容を実際に動作させて、確認した後でご利用下さい。\r\n"
                             "また、本体の取り付けは取扱説明書をご覧下さい。\r\n"
                             "[閉じる]ボタンをクリックすると設定画面に戻ります。"));
    EXPECT_EQ(shownPicture(), picture(QStringLiteral("Step3.bmp")));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("閉じる"));
    EXPECT_TRUE(w.cmdCancel->isVisible());
    EXPECT_FALSE(w.cmdNext->isVisible());
    EXPECT_FALSE(w.pctProgress->isVisible());
    EXPECT_TRUE(w.pctBottomMsg->text().isEmpty());
    EXPECT_TRUE(owner.calls.isEmpty());

    w.cmdCancel->click();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
    // A port that was opened and closed again reads -1. A port that was not touched reads 0, which
    // is what the test for cancelling on STEP 1 looks for.
    EXPECT_EQ(G_CommHandle(3), -1);
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("ポートクローズ：3"), QStringLiteral("ポートクローズ：成功")}));
    EXPECT_TRUE(wizardGone());
}

TEST_F(WizardTest, aWriteOverOtherSettingsSaysWhereTheyWereKept)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    loadOtherSite(sim);

    frmSendData21 &w = openWizard(false);
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3);
    w.cmdNext->click();
    // The name is made from the test clock and the variant: 15 December 2026, 09:05:07 and 7F give
    // 20261215-090507-7F.INI. The page shows the path with the platform's separators, so the
    // expected text is converted the same way.
    const QString kept =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("device-backups/20261215-090507-7F.INI")));
    // The same page as after a write to a fresh device, with the line about the backup put in
    // before the last sentence.
    EXPECT_EQ(w.lblStepMsg->text(),
              QStringLiteral("設定は正常に終了しました。\r\n"
                             "設定された内容を実際に動作させて、確認した後でご利用下さい。\r\n"
                             "また、本体の取り付けは取扱説明書をご覧下さい。\r\n"
                             "書き込む前の本体の設定は ") +
                  kept +
                  QStringLiteral(" に保存しました。\r\n"
                                 "[閉じる]ボタンをクリックすると設定画面に戻ります。"));
    EXPECT_TRUE(QFile::exists(kept));
    w.cmdCancel->click();
}

// The note beside the kept settings names the port the write went through, its device, and the
// main window's file, marked unsaved when the record sent held edits the file did not.
TEST_F(WizardTest, theKeptSettingsNoteThePortAndTheFileOnScreen)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    loadOtherSite(sim);
    const QString site = folder.filePath(QStringLiteral("site.INI"));
    // The path only has to be noted beside the backup; the test creates no file there.
    G_SettingsPath = site;
    G_SavedSettings = G_Settings;
    // The difference is made in the saved copy and not in G_Settings. The record that is sent thus
    // stays the same while it no longer matches what the file is taken to hold, which is what
    // marks the note as unsaved.
    G_SavedSettings.strTelNum(3) = QStringLiteral("0471234567");
    // These are globals that outlive the fixture. The guard puts them back even when an ASSERT
    // leaves the test early, so later tests do not inherit a file name or unsaved edits.
    const auto restore = qScopeGuard([] {
        G_SettingsPath.clear();
        G_SavedSettings = G_Settings;
    });

    frmSendData21 &w = openWizard(false);
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    // The notes are read back from the backup folder, so the test covers what was stored and not
    // just what the wizard had in memory. The count is asserted before the first entry is used.
    const QList<KeptBackup> kept = ListDeviceBackups(folder.filePath(QStringLiteral("device-backups")));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].origin.port, QStringLiteral("COM3"));
    EXPECT_EQ(kept[0].origin.device, sim.linkPath());
    EXPECT_EQ(kept[0].origin.settingsFile, QDir::toNativeSeparators(site));
    EXPECT_TRUE(kept[0].origin.unsaved);
    w.cmdNext->click();
    w.cmdCancel->click();
}

// A write that fails after the device's settings were kept says where they are, in its box and on
// its page, whose button opens their folder: the moment the user needs the way back.
TEST_F(WizardTest, aWriteThatFailsAfterKeepingTheDevicesSettingsNamesThemAndOpensTheirFolder)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    loadOtherSite(sim);
    // The fault must be set before the transfer starts. It makes the check of a written block
    // fail, which comes after the old settings were kept and after the device has begun to change.
    ASSERT_TRUE(sim.command(QStringLiteral("fault verify-mismatch")).startsWith(QLatin1String("OK")));

    frmSendData21 &w = openWizard(false);
    // There is no folder to show yet, so the button stays hidden until a failure page has a backup
    // to point to.
    EXPECT_FALSE(w.cmdOpenBackupFolder->isVisible());
    w.cmdNext->click();
    const QString kept =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("device-backups/20261215-090507-7F.INI")));
    const QString keptLine =
        QStringLiteral("書き込む前の本体の設定は ") + kept + QStringLiteral(" に保存しました。");
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(
        kit.boxes()[0].text.contains(QStringLiteral("本体には新しい設定の一部だけが書き込まれています。")));
    EXPECT_TRUE(kit.boxes()[0].text.contains(keptLine)) << kit.boxes()[0].text.toStdString();
    EXPECT_EQ(w.lblStepMsg->text(),
              QStringLiteral("設定内容の転送が失敗しました。\r\n") + keptLine +
                  QStringLiteral("\r\n[ｷｬﾝｾﾙ]ボタンをクリックしてウィンドウを閉じて下さい。"));
    // The user may need to copy the path, so the text has to be selectable with the mouse.
    EXPECT_TRUE(w.lblStepMsg->textInteractionFlags() & Qt::TextSelectableByMouse);
    ASSERT_TRUE(w.cmdOpenBackupFolder->isVisible());
    w.cmdOpenBackupFolder->click();
    // The toolkit records what would have been opened. It is the folder and not the file, and the
    // path is compared without the conversion to native separators that the text gets.
    EXPECT_EQ(kit.openedFiles(), QStringList{folder.filePath(QStringLiteral("device-backups"))});
    EXPECT_TRUE(QFile::exists(kept));
    w.cmdCancel->click();
}

// A read for a comparison says so: the device is read, nothing on screen changes.
TEST_F(WizardTest, aReadForAComparisonSaysThatNothingOnScreenChanges)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // The device is given the same settings as the screen. A fresh device would hold none, and the
    // closing page would then have nothing to compare.
    folder.writeBytes(QStringLiteral("site.bin"), MemoryHolding(G_Settings));
    ASSERT_TRUE(sim.command(QStringLiteral("load ") + folder.filePath(QStringLiteral("site.bin")))
                    .startsWith(QLatin1String("OK")));
    owner.comparing = true;

    frmSendData21 &w = openWizard(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("本体の設定と比較"));
    EXPECT_TRUE(w.lblMainMsg->text().startsWith(QStringLiteral(
        "Corvane 7F の設定を読み込んで、画面の設定と比べます。画面の設定内容は変更されません。")))
        << w.lblMainMsg->text().toStdString();
    // The plain read's main message contains this wording. A comparison must not show it, as it
    // would suggest that the settings on screen are replaced.
    EXPECT_FALSE(w.lblMainMsg->text().contains(QStringLiteral("から設定内容を転送します")));
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3);
    w.cmdNext->click();
    EXPECT_EQ(w.lblStepMsg->text(),
              QStringLiteral("本体の設定を読み込みました。画面の設定内容は変更されていません。\r\n"
                             "[閉じる]ボタンをクリックすると、比べた結果を表示します。"));
    w.cmdCancel->click();
}

// What each page says in each of the wizard's modes. A read for a comparison speaks of reading the
// device on every page, as nothing is written; the plain read and the write keep their words.
struct PagesCase
{
    const char *name;
    bool readMode;
    bool comparing;
    QString step2;   // STEP 2's second line
    QString running; // the bottom line while the transfer runs
    QString step3;   // STEP 3's first line
    QString done;    // the bottom line once the transfer has ended
    QString heading; // the closing page's heading
};

class PageTexts : public WizardTest, public ::testing::WithParamInterface<PagesCase>
{
};

TEST_P(PageTexts, speakOfWhatTheModeDoes)
{
    const PagesCase &c = GetParam();
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // The device holds settings in the three modes alike, so that the reads end on their normal
    // pages and not on the one for an empty device.
    loadOtherSite(sim);
    owner.comparing = c.comparing;
    frmSendData21 &w = openWizard(c.readMode);

    QString step2;
    // Both texts vanish before the click returns, so they are caught at two points of the
    // transfer: the wait for the model code for STEP 2, and the first block request for the
    // running line. The strings start out empty, so a hook that did not run shows up as a
    // mismatch.
    OnStepLine waiting(QStringLiteral("受信：機種ｺｰﾄﾞ待ち"), [&] { step2 = w.lblStepMsg->text(); });
    QString running;
    OnStepLine firstBlock(QStringLiteral("送信：RO0000"), [&] { running = w.pctBottomMsg->text(); });
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(step2, QStringLiteral("本体の電源スイッチをONにします。\r\n") + c.step2);
    EXPECT_EQ(running, c.running);
    EXPECT_EQ(w.lblStepMsg->text(),
              c.step3 + QStringLiteral("\r\n本体の電源スイッチをOFFにしてから[OK]をクリックして下さい。"));
    EXPECT_EQ(w.pctBottomMsg->text(), c.done);
    w.cmdNext->click();
    EXPECT_EQ(w.lblStepNumb->text(), c.heading);
    w.cmdCancel->click();
}

// The write and the plain read expect the same five texts. The comparison differs from them in
// each of the five, so a page that forgets the mode fails its case.
INSTANTIATE_TEST_SUITE_P(
    Modes, PageTexts,
    ::testing::Values(
        PagesCase{"write", false, false, QStringLiteral("ONにすると、すぐに設定内容の転送が始まります"),
                  QStringLiteral("設定内容を転送しています。"), QStringLiteral("設定内容の転送が終了しました。"),
                  QStringLiteral("設定内容の転送が終了しました。"), QStringLiteral("転送終了後の確認")},
        PagesCase{"read", true, false, QStringLiteral("ONにすると、すぐに設定内容の転送が始まります"),
                  QStringLiteral("設定内容を転送しています。"), QStringLiteral("設定内容の転送が終了しました。"),
                  QStringLiteral("設定内容の転送が終了しました。"), QStringLiteral("転送終了後の確認")},
        PagesCase{"compare", true, true, QStringLiteral("ONにすると、すぐに本体の設定の読み込みが始まります"),
                  QStringLiteral("本体の設定を読み込んでいます。"),
                  QStringLiteral("本体の設定の読み込みが終了しました。"),
                  QStringLiteral("本体の設定の読み込みが終了しました。"), QStringLiteral("読み込み終了後の確認")}),
    named::CaseName());

// A comparison's read that fails says that the device could not be read; its lamp shows the failure.
TEST_F(WizardTest, aComparisonsFailedReadSaysTheDeviceCouldNotBeRead)
{
    // A version the tool does not support is a simple way to make a read fail while the line
    // itself works.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--version"), QStringLiteral("200")});
    useSimulator(sim, false);
    owner.comparing = true;
    frmSendData21 &w = openWizard(true);
    w.cmdNext->click();
    EXPECT_EQ(w.lblStepMsg->text(), QStringLiteral("本体の設定を読み込めませんでした。\r\n"
                                                   "[ｷｬﾝｾﾙ]ボタンをクリックしてウィンドウを閉じて下さい。"));
    // The word for a transfer must not appear at all on this page, because a comparison speaks of
    // reading.
    EXPECT_FALSE(w.lblStepMsg->text().contains(QStringLiteral("転送")));
    EXPECT_EQ(w.shpCts->fillColor(), kRed);
    EXPECT_EQ(w.shpCts->toolTip(), QStringLiteral("本体の設定を読み込めませんでした"));
    w.cmdCancel->click();
}

// The wizard names the port it talks through, with the device behind it: the fixed port from the
// start; with detection, first that it will look, then the port the device answered on.
TEST_F(WizardTest, namesTheFixedPortAndItsDeviceFromTheStart)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    const QString line = QStringLiteral("COM3 (") + sim.linkPath() + QStringLiteral(") で通信します");
    EXPECT_EQ(w.lblPort->fullText(), line);
    EXPECT_TRUE(w.lblPort->isVisible());
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3);
    EXPECT_EQ(w.lblPort->fullText(), line);
    EXPECT_EQ(w.lblPort->toolTip(), line);
    w.cmdNext->click();
    w.cmdCancel->click();
}

TEST_F(WizardTest, namesThePortThatDetectionFound)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, true);
    frmSendData21 &w = openWizard(true);
    EXPECT_EQ(w.lblPort->fullText(),
              QStringLiteral("通信ポートは自動で検出します（本体がつながっているポートを探します）"));
    // Taken at the first block request. The found port must be named as soon as the device has
    // answered, not just once the transfer is over.
    QString whileReading;
    OnStepLine firstBlock(QStringLiteral("送信：RO0000"), [&] { whileReading = w.lblPort->fullText(); });
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    const QString found =
        QStringLiteral("COM3 (") + sim.linkPath() + QStringLiteral(") で通信します（自動で検出したポート）");
    EXPECT_EQ(whileReading, found);
    EXPECT_EQ(w.lblPort->fullText(), found);
    w.cmdNext->click();
    w.cmdCancel->click();
}

struct PortNameCase
{
    const char *name;
    qint16 port;
    QString device;
    QString shown;
};

// PortWithDevice is called directly with a number and a text, so these cases need neither the
// fixture nor a simulator.
class PortNames : public ::testing::TestWithParam<PortNameCase>
{
};

TEST_P(PortNames, giveTheDeviceWhereItSaysMoreThanThePort)
{
    const PortNameCase &c = GetParam();
    EXPECT_EQ(PortWithDevice(c.port, c.device), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PortNames,
    ::testing::Values(
        PortNameCase{"usbAdapter", 3, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("COM3 (/dev/ttyUSB0)")},
        PortNameCase{"noDevice", 5, QString(), QStringLiteral("COM5")},
        PortNameCase{"thePortsOwnName", 4, QStringLiteral("COM4"), QStringLiteral("COM4")},
        PortNameCase{"thePortsOwnDeviceName", 4, QStringLiteral("\\\\.\\COM4"), QStringLiteral("COM4")},
        PortNameCase{"anotherPortsDevice", 2, QStringLiteral("COM7"), QStringLiteral("COM2 (COM7)")}),
    named::CaseName());

// A device of the other variant: the log keeps the line that names the settings' variant and says
// what the device is.
TEST_F(WizardTest, theLogSaysWhichVariantTheDeviceOfTheOtherVariantIs)
{
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    w.cmdNext->click();
    const QStringList lines = logLines();
    // Looks for the whole line, and then expects the explanation directly after it. The check of
    // error + 1 keeps the index inside the list if the log ends there.
    const qsizetype error = lines.indexOf(QStringLiteral("エラー：Ｆタイプの接続"));
    ASSERT_GE(error, 0) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_LT(error + 1, lines.size());
    EXPECT_EQ(lines[error + 1], QStringLiteral("本体の機種：Ａタイプ（設定はＦタイプ）"));
    w.cmdCancel->click();
}

// Enter presses the page's main button and Escape its cancel button, wherever the focus is.
TEST_F(WizardTest, theKeyboardWalksTheWizardAsTheButtonsDo)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);

    // The keys are sent to a label and not to a button, so a focused button cannot be what makes
    // them work.
    QTest::keyClick(w.lblStepMsg, Qt::Key_Return);
    ASSERT_EQ(w.M_Step, 3) << w.lblStepMsg->text().toStdString();
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("OK"));
    // STEP 3 has no cancel button to press.
    QTest::keyClick(w.lblStepMsg, Qt::Key_Escape);
    EXPECT_EQ(w.M_Step, 3);
    EXPECT_TRUE(owner.calls.isEmpty());

    // The keypad's Enter is a different key from Return and arrives with the keypad modifier, so
    // it is tried separately.
    QTest::keyClick(w.lblStepMsg, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("転送終了後の確認"));
    // On the closing page cmdCancel is the main button. Escape does nothing there, and Return is
    // what closes the wizard.
    QTest::keyClick(w.lblStepMsg, Qt::Key_Escape);
    EXPECT_TRUE(owner.calls.isEmpty());

    QTest::keyClick(w.lblStepMsg, Qt::Key_Return);
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
    EXPECT_TRUE(wizardGone());
}

TEST_F(WizardTest, escapeCancelsOnStep1)
{
    frmSendData21 &w = openWizard(false);
    QTest::keyClick(w.lblStepMsg, Qt::Key_Escape);
    // The owner is told even though nothing was written. The call means that the wizard has ended,
    // not that a transfer succeeded.
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
    EXPECT_TRUE(wizardGone());
}

// A click the window takes in just after the transfer ended was meant for "ｷｬﾝｾﾙ", which stood
// where "OK" now stands: the new button ignores the mouse for a moment, then works as usual.
TEST_F(WizardTest, aButtonThatAppearsUnderThePointerIgnoresAClickAtThatMoment)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    // The guard is looked up among the button's direct children, which gives the test the very
    // object whose state decides whether a mouse click counts.
    const ClickGuard *nextGuard = w.cmdNext->findChild<ClickGuard *>(QString(), Qt::FindDirectChildrenOnly);
    const ClickGuard *cancelGuard = w.cmdCancel->findChild<ClickGuard *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(nextGuard, nullptr);
    ASSERT_NE(cancelGuard, nullptr);
    w.cmdNext->click();
    ASSERT_EQ(w.M_Step, 3);

    // A real mouse click, unlike click(), passes through the button's mouse events and meets the
    // guard. That is also why the other tests can call click() as soon as a page has changed.
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    EXPECT_EQ(w.M_Step, 3);
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("STEP 3"));

    // The moment passes by itself.
    ASSERT_TRUE(WaitUntil([&] { return !nextGuard->isArmed(); }, 10 * ClickGuard::kGuardMs));
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("転送終了後の確認"));
    // "閉じる" took the place of "OK" in turn.
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(owner.calls.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !cancelGuard->isArmed(); }, 10 * ClickGuard::kGuardMs));
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
}

TEST_F(WizardTest, aReadWithDetectionAdoptsTheVariantOfTheConnectedDevice)
{
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A")});
    useSimulator(sim, true);
    // Set explicitly, so that the change to the A variant seen after the read can only have come
    // from the transfer. A write to the same device would be refused, but a read takes over the
    // device's variant.
    G_ModelType = model::FType;
    frmSendData21 &w = openWizard(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("設定内容を読み込む"));
    EXPECT_TRUE(w.lblMainMsg->text().startsWith(QStringLiteral("Corvane 7F から設定内容を転送します。")));

    w.cmdNext->click();
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(G_ModelType, model::AType);
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("STEP 3"));
    EXPECT_TRUE(logLines().contains(QStringLiteral("ポート自動検出：3")));

    // A fresh device holds no settings: the closing page says plainly that nothing came of it.
    w.cmdNext->click();
    EXPECT_EQ(w.lblStepMsg->text(), QStringLiteral("転送は正常に終了しました。\r\n"
                                                   "ただし、本体には設定が保存されていませんでした。\r\n"
                                                   "画面の設定内容は変更されていません。\r\n"
                                                   "[閉じる]ボタンをクリックすると設定画面に戻ります。"));
    w.cmdCancel->click();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataReaded (shown)")});
    EXPECT_EQ(G_CommHandle(3), -1);
}

class CancelOnStep1 : public WizardTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CancelOnStep1, closesWithoutTouchingAnyPort)
{
    const bool readMode = GetParam();
    SimProcess sim({QStringLiteral("--auto-on")});
    // A device that detection could find is connected on purpose. If cancelling started a search,
    // the port handles or the log would show it.
    useSimulator(sim, true);
    frmSendData21 &w = openWizard(readMode);

    w.cmdCancel->click();
    EXPECT_TRUE(w.engine().M_IsCanceled);
    EXPECT_EQ(owner.calls, QStringList{readMode ? QStringLiteral("DataReaded (shown)")
                                                : QStringLiteral("DataWrited (shown)")});
    // Zero marks a port that was not opened at all; a port that had been opened and closed would
    // read -1.
    for (qint16 port = 0; port <= 9; ++port)
        EXPECT_EQ(G_CommHandle(port), 0) << port;
    EXPECT_FALSE(QFile::exists(TransferLogPath()));
    EXPECT_TRUE(ComuniStatusText().isEmpty());
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_TRUE(wizardGone());
}

INSTANTIATE_TEST_SUITE_P(Modes, CancelOnStep1, ::testing::Values(false, true));

// The parameter says when the other program takes the port: true before the wizard loads, false
// after it has loaded but before the transfer opens the port.
class BusyPreferredPort : public WizardTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BusyPreferredPort, givesThePortOpenMessageAndClosesTheWizard)
{
    const bool busyWhenLoaded = GetParam();
    PtyPair line;
    MapPorts({{3, line.slavePath()}});
    SetComPort(3);
    SetComAuto(false);
    QSerialPort other(line.slavePath());
    if (busyWhenLoaded) {
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    }

    frmSendData21 &w = openWizard(false);
    if (busyWhenLoaded) {
        // Told while the window loads; it closes as soon as it appears.
        ASSERT_EQ(kit.boxTexts(), QStringList{kPortBusy});
        // The pointer is tested before the reference is used, since the wizard may have deleted
        // itself while events were running.
        EXPECT_TRUE(WaitUntil([&] { return !wizard || !w.isVisible(); }));
    } else {
        // The port was free while the wizard loaded, so no message may have appeared yet. The
        // other program takes it only now, which leaves the transfer to discover it.
        EXPECT_TRUE(kit.boxes().isEmpty());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        w.cmdNext->click();
        ASSERT_FALSE(kit.boxes().isEmpty());
        EXPECT_EQ(kit.boxes().last().text, kPortBusy);
        // The window closed from inside the transfer: no failure page is drawn on it.
        EXPECT_NE(w.lblStepMsg->text(), kFailedText);
        EXPECT_TRUE(logLines().endsWith(QStringLiteral("結果：失敗")));
    }
    EXPECT_EQ(kit.boxes().last().title, QStringLiteral("ポートオープンエラー"));
    EXPECT_EQ(kit.boxes().last().icon, MsgIcon::Information);
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
    EXPECT_TRUE(wizardGone());
}

INSTANTIATE_TEST_SUITE_P(When, BusyPreferredPort, ::testing::Values(true, false));

struct FailureCase
{
    const char *name;
    QStringList simArguments;
    const char *fault;
    // An empty text means that no box is expected and that the failure page alone tells the user.
    QString message;
    QString bottom; // the failure page's bottom line
    // The box's icon: a warning where the device is left holding part of the new settings.
    MsgIcon icon = MsgIcon::Information;
};

class TransferFailure : public WizardTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(TransferFailure, showsItsMessageAndThenTheFailurePage)
{
    const FailureCase &c = GetParam();
    SimProcess sim(c.simArguments);
    useSimulator(sim, false);
    // An empty string means that the case needs no fault, its simulator arguments being enough to
    // make the transfer fail.
    if (*c.fault) {
        ASSERT_TRUE(sim.command(QString::fromLatin1(c.fault)).startsWith(QLatin1String("OK")));
    }
    frmSendData21 &w = openWizard(false);

    w.cmdNext->click();
    if (c.message.isEmpty()) {
        EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    } else {
        ASSERT_EQ(kit.boxes().size(), 1);
        EXPECT_EQ(kit.boxes()[0].text, c.message);
        EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("設定内容の転送"));
        EXPECT_EQ(kit.boxes()[0].icon, c.icon);
    }
    // A failed transfer stays on STEP 2 with the next button disabled, so the wizard can only be
    // left through cmdCancel.
    EXPECT_EQ(w.M_Step, 2);
    EXPECT_EQ(w.lblStepNumb->text(), QStringLiteral("STEP 2"));
    EXPECT_EQ(w.lblStepMsg->text(), kFailedText);
    EXPECT_EQ(w.pctBottomMsg->text(), c.bottom);
    EXPECT_EQ(w.pctBottomMsg->color(), kRed);
    EXPECT_FALSE(w.cmdNext->isEnabled());
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    EXPECT_TRUE(w.cmdCancel->isVisible());
    EXPECT_TRUE(owner.calls.isEmpty());
    // The lamp says that the transfer failed, and keeps saying it while the line is watched on,
    // whatever the line's state: a device still switched on does not turn it green.
    EXPECT_EQ(w.shpCts->fillColor(), kRed);
    // The tick of the line watch is called directly. The test then does not depend on a timer to
    // prove that a later look at the line leaves the lamp red.
    w.engine().LineWatchTick();
    EXPECT_EQ(w.shpCts->fillColor(), kRed);
    EXPECT_EQ(w.shpCts->toolTip(), QStringLiteral("設定内容の転送が失敗しました"));

    w.cmdCancel->click();
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
    EXPECT_EQ(G_CommHandle(3), -1);
    EXPECT_TRUE(logLines().endsWith(QStringLiteral("ポートクローズ：成功")));
}

// In the first case the simulator's version 200 is shown as 2.00. The simulators start fresh, so
// no backup is kept and the page is kFailedText throughout. Only the verify mismatch expects the
// warning icon; the hang-up expects no box at all and points to the cable in the bottom line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferFailure,
    ::testing::Values(
        FailureCase{
            "unsupportedVersion",
            {QStringLiteral("--auto-on"), QStringLiteral("--version"), QStringLiteral("200")},
            "",
            QStringLiteral("本体のバージョンが合いません。対応したバージョンの設定ソフトを使用してください"),
            QStringLiteral("本体のバージョン 2.00 には対応していません。")},
        FailureCase{"otherVariant",
                    {QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A")},
                    "",
                    QStringLiteral("Corvane 7Aが接続されています。\r\n"
                                   "Corvane 7Fに接続しなおしてから再び転送処理を行ってください。"),
                    QStringLiteral("Corvane 7Aが接続されています。")},
        // The first block does not verify: it was written, so the device holds part of the new
        // settings.
        FailureCase{
            "verifyMismatch",
            {QStringLiteral("--auto-on")},
            "fault verify-mismatch",
            QStringLiteral(
                "設定内容の転送に失敗しました。\r\n"
                "本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。\r\n"
                "もう一度設定内容を転送してからご使用下さい。"),
            QStringLiteral("アドレス 0020 のブロックが照合で一致しませんでした。"),
            MsgIcon::Exclamation},
        // A failure of the line itself sends the user to the cable.
        FailureCase{"hangUpBeforeAnyWrite",
                    {QStringLiteral("--auto-on")},
                    "fault hangup-after 0",
                    QString(),
                    kCableBottom}),
    named::CaseName());

TEST_F(WizardTest, anUnexpectedErrorInTheTransferIsReportedAndEndsOnTheFailurePage)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    // Throws from inside a step of the transfer, so the error has to travel through the running
    // transfer to the wizard's own handling.
    OnStepLine failing(QStringLiteral("受信：C1F"), [] {
        throw VbError(vberr::Overflow, QStringLiteral("test"), QStringLiteral("オーバーフローしました。"));
    });

    w.cmdNext->click();
    const QString entry =
        FormatErrorEntry(6, QStringLiteral("オーバーフローしました。"), QStringLiteral("frmSendData21."), 0);
    EXPECT_EQ(kit.boxTexts(), QStringList{entry});
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("CV7F設定"));
    EXPECT_EQ(textfile::readLines(GetSysLogPath()).value_or(QStringList()),
              QStringList{kNow.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss ")) + entry});
    EXPECT_EQ(w.lblStepMsg->text(), kFailedText);
    EXPECT_FALSE(w.cmdNext->isEnabled());

    w.cmdCancel->click();
    EXPECT_EQ(G_CommHandle(3), -1);
    EXPECT_TRUE(logLines().endsWith(QStringLiteral("ポートクローズ：成功")));
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
}

// The cancel button, or the window being closed some other way (by the desktop), while the tool
// waits for the device.
class StopRunningTransfer : public WizardTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StopRunningTransfer, closesItsPortAndShowsNoFailurePage)
{
    const bool byCancelButton = GetParam();
    SimProcess sim; // switched off: the model code never comes
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    // The hook runs inside the transfer's own code. A zero timer puts the click or the close off
    // until the tool waits for the device and handles events, which is how a real user's action
    // would arrive.
    OnStepLine waiting(QStringLiteral("受信：機種ｺｰﾄﾞ待ち"), [&] {
        if (byCancelButton)
            QTimer::singleShot(0, w.cmdCancel, &QPushButton::click);
        else
            QTimer::singleShot(0, &w, &QWidget::close);
    });

    w.cmdNext->click();
    EXPECT_TRUE(w.engine().M_IsCanceled);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
    EXPECT_EQ(G_CommHandle(3), -1);
    EXPECT_TRUE(logLines().endsWith(QStringLiteral("ポートクローズ：成功")));
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    // The labels still show STEP 2 as it was, which proves that no failure page was drawn on the
    // closing window.
    EXPECT_EQ(w.lblStepMsg->text(), kStep2Text);
    EXPECT_EQ(w.pctBottomMsg->text(), QStringLiteral("本体の電源スイッチをONにして下さい。"));
    // The port is free for others again.
    QSerialPort probe(sim.linkPath());
    // Opening the device from outside shows that the line was really released, beyond what the
    // handle says.
    EXPECT_TRUE(probe.open(QIODevice::ReadWrite));
    EXPECT_TRUE(wizardGone());
}

INSTANTIATE_TEST_SUITE_P(Ways, StopRunningTransfer, ::testing::Values(true, false));

TEST_F(WizardTest, ctrlShiftDShowsTheDiagnosticsWindowOnEveryPage)
{
    // At the line's real speed every reply is waited for, so the window's events run during the
    // transfer; an unpaced device can answer before the tool looks, and the key would only be
    // handled after the transfer.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--pace")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    EXPECT_TRUE(diagnosticsKeyOpens()) << "STEP 1";

    bool duringTransfer = false;
    qint16 stepDuringTransfer = 0;
    OnStepLine running(QStringLiteral("受信：123"), [&] {
        // The key press is put off until events run in the wait for a reply. The step is recorded
        // along with it, and since it starts at 0, a press that never happened fails the check for
        // STEP 2.
        QTimer::singleShot(0, [&] {
            stepDuringTransfer = w.M_Step;
            duringTransfer = diagnosticsKeyOpens();
        });
    });
    w.cmdNext->click();
    EXPECT_EQ(stepDuringTransfer, 2);
    EXPECT_TRUE(duringTransfer) << "STEP 2";
    ASSERT_EQ(w.M_Step, 3);
    EXPECT_TRUE(diagnosticsKeyOpens()) << "STEP 3";

    w.cmdNext->click();
    EXPECT_TRUE(diagnosticsKeyOpens()) << "closing page";
    // The window shows the steps of the transfer that has just run.
    EXPECT_TRUE(
        diagnostics->txtComuniStatus->toPlainText().startsWith(QStringLiteral("日時：2026/12/15 09:05\n")));
}

TEST_F(WizardTest, ctrlShiftDShowsTheDiagnosticsWindowOnTheFailurePage)
{
    // The transfer also fails for a version below the supported ones, so this reaches the failure
    // page from the other side than the cases with version 200.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--version"), QStringLiteral("099")});
    useSimulator(sim, false);
    frmSendData21 &w = openWizard(false);
    w.cmdNext->click();
    ASSERT_EQ(w.lblStepMsg->text(), kFailedText);
    EXPECT_TRUE(diagnosticsKeyOpens());
}

struct KeyCase
{
    const char *name;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

class DiagnosticsKey : public WizardTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(DiagnosticsKey, needsExactlyCtrlAndShift)
{
    const KeyCase c = GetParam();
    // No simulator is needed, as STEP 1 handles the key before any port is used.
    openWizard(false);
    EXPECT_EQ(diagnosticsKeyOpens(c.modifiers), c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, DiagnosticsKey,
    ::testing::Values(KeyCase{"CtrlShift", Qt::ControlModifier | Qt::ShiftModifier, true},
                      KeyCase{"Ctrl", Qt::ControlModifier, false}, KeyCase{"Shift", Qt::ShiftModifier, false},
                      KeyCase{"CtrlAltShift", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                              false},
                      KeyCase{"None", Qt::NoModifier, false}),
    named::CaseName());

// The desktop session ends (SIGTERM from the session manager, SIGHUP when the terminal the
// program was started from closes) while a write runs.
class SessionEnd : public WizardTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SessionEnd, duringAWrite_cancelsItAndEndsTheProgramOnlyOnceTheTransferHasSaidSo)
{
    // At the line's real speed the signal is taken in the wait for the next reply; an unpaced
    // device could answer every block before the window's events run.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--pace")});
    useSimulator(sim, false);
    G_Settings = SiteSettings();
    frmSendData21 &w = openWizard(false);
    int ends = 0;
    bool runningAtEnd = true;
    bool portOpenAtEnd = true;
    QStringList boxesAtEnd;
    // The state is copied at the moment the watcher reports the end. Checks made after the click
    // could not tell whether the transfer had stopped and the port had closed before or after
    // that. The watcher must exist before the signal is raised, because the default action of
    // these signals would end the test program.
    SessionEndWatcher watcher([&] {
        ++ends;
        // The wizard may already have deleted itself by then, which counts as not running.
        runningAtEnd = wizard && wizard->transferRunning();
        portOpenAtEnd = G_CommHandle(3) != -1;
        boxesAtEnd = kit.boxTexts();
    });
    const int signal = GetParam();
    // The signal is raised when the first block has been verified. That fixes the outcome: one
    // block written, and therefore the warning that the device holds only part of the new
    // settings.
    OnStepLine firstBlockWritten(QStringLiteral("照合：正常"), [signal] { std::raise(signal); });

    w.cmdNext->click();
    // The end may be reported after the click has returned, so the test waits for it before it
    // looks at the copied values.
    ASSERT_TRUE(WaitUntil([&ends] { return ends > 0; }));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(runningAtEnd);
    EXPECT_FALSE(portOpenAtEnd);
    EXPECT_EQ(boxesAtEnd,
              QStringList{QStringLiteral(
                  "本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。\r\n"
                  "もう一度設定内容を転送してからご使用下さい。")});
    EXPECT_TRUE(logLines().contains(QStringLiteral("エラー：書き込み途中で終了")));
    EXPECT_EQ(sim.blocksWritten(), 1);
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("DataWrited (shown)")});
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // The parameter is a bare signal number without a name field, so the
                             // case names are made here instead of by named::CaseName.
                             return std::string(info.param == SIGTERM ? "terminate" : "hangUp");
                         });

} // namespace
