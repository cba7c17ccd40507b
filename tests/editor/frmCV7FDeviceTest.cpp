// The main window's device commands end to end: the real transfer wizard, the device simulator at
// the other end of the cable, and what the window does with the record afterwards.
#include "ComuniStatus.h"
#include "DeviceBackup.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "MainWindowFixture.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TransferProtocol.h"
#include "frmBatchSend.h"
#include "frmCV7F.h"
#include "frmCompareDevice.h"
#include "frmDontShow.h"
#include "frmSendData21.h"
#include "mdlComm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The expected titles are this text with "(無題) - " or the file's path and " - " in front, so it
// has to match the F-type caption character for character.
const QString kFCaption = QStringLiteral("非常通報装置 Corvane 7Fの設定(携帯電話タイプ)");

// SetUp does not start the main window. A test first maps the simulator's port and then calls
// window(), so the window begins its life with the device already at the end of the cable.
class DeviceCommandTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ResetCommPorts();
        ResetDiagnostics();
        // Made after both resets and before a test starts the main window, so the diagnostics
        // window is there for the whole life of the window under test.
        diagnostics = std::make_unique<frmDontShow>();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Destroyed here by hand instead of with the fixture object, so that ResetCommPorts and
        // ResetDiagnostics below run when the diagnostics window is gone, as they do in SetUp
        // before it exists.
        diagnostics.reset();
        ResetCommPorts();
        ResetDiagnostics();
    }

    // Makes the simulator COM3, the port the transfers use, then starts the window.
    void useSimulator(SimProcess &sim)
    {
        UseSimulatorAsCom3(sim, false);
        // A failed ASSERT inside a helper ends that helper and not its caller. Without this check
        // the window would be started even though the simulator did not become COM3.
        if (HasFatalFailure())
            return;
        window();
    }

    // Writes an F-type record with a voice destination and a ring-and-hang-up destination. The two
    // numbers are the caller's and the rest is fixed, so two files made here with the same first
    // number differ in the second number alone.
    QString settingsFile(const QString &name, const QString &telNum1, const QString &telNum2)
    {
        DeviceSettings record;
        SetDefaultSettings(record, model::FType);
        record.intTelType(1) = teltype::Voice;
        record.strTelNum(1) = telNum1;
        record.strCenter(1) = QStringLiteral("D9");
        record.intTelType(2) = teltype::RingHangUp;
        record.strTelNum(2) = telNum2;
        record.strCenter(2) = QStringLiteral("D9D6D2D2D7");
        return writeSettings(name, record);
    }

    // Finds the wizard by its type, since the menu command hands no pointer back to the test.
    // Hidden wizards are passed over: one that was closed can still exist until its deferred
    // deletion. Returns null when none is shown.
    static frmSendData21 *shownWizard()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *wizard = qobject_cast<frmSendData21 *>(w); wizard && wizard->isVisible())
                return wizard;
        }
        return nullptr;
    }

    // Walks the wizard the menu entry opened: 次へ (the transfer runs), OK, 閉じる.
    void runWizardToTheEnd()
    {
        // The menu command must have opened the wizard before this is called. The ASSERTs end this
        // walk only, so the caller's own checks still run after a failed transfer.
        frmSendData21 *wizard = shownWizard();
        ASSERT_NE(wizard, nullptr);
        EXPECT_FALSE(window().isVisible());
        // The transfer has to be finished when click() returns, because M_Step is read on the next
        // line without waiting. If it stopped elsewhere, the texts of the boxes shown so far are
        // printed as the reason.
        wizard->cmdNext->click();
        ASSERT_EQ(wizard->M_Step, 3) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
        wizard->cmdNext->click();
        wizard->cmdCancel->click();
        // Deferred deletions are not carried out by simply going on in the test, which has no
        // event loop of its own. They are delivered here, so the closed wizard is gone before the
        // next lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownWizard(), nullptr);
        EXPECT_TRUE(window().isVisible());
    }

    // Opens a settings file with two numbers and writes it into the device through the wizard;
    // its path.
    QString openAndSendThroughTheWizard()
    {
        // On return the device and the record on screen hold the same settings and G_SettingsPath
        // is still the sent file. The compare test builds on this for its "no difference" case.
        const QString sent =
            settingsFile(QStringLiteral("sent.INI"), QStringLiteral("0312345678"), QStringLiteral("0451112222"));
        open(sent);
        trigger(QStringLiteral("mnuSendData"));
        runWizardToTheEnd();
        return sent;
    }

    QString versionLabel() { return window().findChild<QLabel *>(QStringLiteral("lblVersion"))->text(); }

    // Owned by the fixture; created in SetUp and released in TearDown between the base tear-down
    // and the resets.
    std::unique_ptr<frmDontShow> diagnostics;
};

// A full round trip: one file is written to the device, a second file is opened over it, and the
// read must bring the first file's numbers back.
TEST_F(DeviceCommandTest, settingsWrittenToTheDeviceComeBackAsAnUntitledUnchangedRecord)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim);
    const QString sent = openAndSendThroughTheWizard();
    EXPECT_EQ(versionLabel(), QStringLiteral("本体バージョン 1.23"));
    EXPECT_EQ(G_SettingsPath, sent);
    // A count above zero shows that data reached the simulator, and not merely that the wizard
    // arrived at its last step.
    EXPECT_GT(sim.blocksWritten(), 0);

    // Both numbers differ from the sent ones. If the read left the record alone, the checks below
    // would find 0999999999 instead of 0312345678.
    const QString other =
        settingsFile(QStringLiteral("other.INI"), QStringLiteral("0999999999"), QStringLiteral("0888888888"));
    open(other);
    trigger(QStringLiteral("mnuReadTransFile"));
    runWizardToTheEnd();

    // No box may appear at all: the opened file has no edits, so there is no unsaved-changes
    // question, and the transfer has no error to report.
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("(無題) - ") + kFCaption);
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("0312345678"));
    EXPECT_EQ(G_Settings.strTelNum(2), QStringLiteral("0451112222"));
    // The text box is checked as well as the record, because the record could be replaced without
    // the page being drawn again.
    EXPECT_EQ(window().findChild<QLineEdit *>(QStringLiteral("txtTelNum(2)"))->text(),
              QStringLiteral("0451112222"));
    EXPECT_FALSE(IsSettingsChanged());
}

// The simulator is given no settings here, so the transfer itself runs to its end but brings no
// record that could replace the one on screen.
TEST_F(DeviceCommandTest, aReadFromAnEmptyDeviceKeepsTheOpenFileAndItsEdits)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim);
    const QString path =
        settingsFile(QStringLiteral("site.INI"), QStringLiteral("0312345678"), QStringLiteral("0451112222"));
    open(path);
    G_Settings.strTelNum(3) = QStringLiteral("0471234567");
    // Copied after the edit, so the comparison at the end covers the pending third number as well
    // as the values from the file.
    const DeviceSettings edited = G_Settings;

    kit.answerNext(MsgResult::No); // pending edits: go on without saving
    trigger(QStringLiteral("mnuReadTransFile"));
    runWizardToTheEnd();

    EXPECT_EQ(kit.boxes().size(), 1); // the unsaved-changes question, before the wizard
    EXPECT_EQ(G_Settings, edited);
    EXPECT_EQ(G_SettingsPath, path);
    EXPECT_EQ(window().windowTitle(), path + QStringLiteral(" - ") + kFCaption);
    EXPECT_TRUE(IsSettingsChanged());
    // The version is still taken over from the device, although it had no settings to give.
    EXPECT_EQ(versionLabel(), QStringLiteral("本体バージョン 1.23"));
}

TEST_F(DeviceCommandTest, compareListsTheDifferencesAndLeavesTheRecordAsItWas)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim);
    const QString sent = openAndSendThroughTheWizard();
    // Taken after the send. The same count at the end proves that neither of the two comparisons
    // wrote a block.
    const int written = sim.blocksWritten();

    // The same file: the device holds what it says.
    trigger(QStringLiteral("mnuCompareDevice"));
    runWizardToTheEnd();
    frmCompareDevice *same = window().findChild<frmCompareDevice *>();
    ASSERT_NE(same, nullptr);
    // The record on screen is what its file holds: it is named as the screen's, saved.
    EXPECT_EQ(same->lblResult->text(), QStringLiteral("Corvane 7Fの設定は、画面の設定と同じです。"));
    EXPECT_FALSE(same->lvwDifferences->isVisible());
    same->cmdClose->click();
    // The first result window must really be deleted here, or the lookup by type after the second
    // comparison could find it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window().findChild<frmCompareDevice *>(), nullptr);

    // Another file, edited on screen and not saved.
    const QString other =
        settingsFile(QStringLiteral("other.INI"), QStringLiteral("0312345678"), QStringLiteral("0459998888"));
    open(other);
    // Inverting the flag makes it differ from the device whatever its default is. With the second
    // number, 0459998888 against 0451112222, that gives the 2 differing items expected below; the
    // first number is the same in both files.
    G_Settings.blnBlackOut = !G_Settings.blnBlackOut;
    const DeviceSettings shown = G_Settings;
    const QString title = window().windowTitle();
    ASSERT_TRUE(IsSettingsChanged());

    trigger(QStringLiteral("mnuCompareDevice"));
    runWizardToTheEnd();
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    frmCompareDevice *differs = window().findChild<frmCompareDevice *>();
    ASSERT_NE(differs, nullptr);
    // The edits are not in other.INI: the comparison is of the unsaved record on screen.
    EXPECT_EQ(differs->lblResult->text(),
              QStringLiteral("Corvane 7Fの設定は、画面の設定(未保存)と 2 項目違います。"));
    const QTreeWidgetItem *header = differs->lvwDifferences->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}),
              (QStringList{QStringLiteral("項目"), QStringLiteral("画面の設定(未保存)"), QStringLiteral("本体")}));
    EXPECT_FALSE(differs->lblResult->text().contains(QStringLiteral("other.INI")));
    // The rows are gathered into plain lists so that one comparison covers their number, their
    // order and their three columns.
    QList<QStringList> rows;
    for (int i = 0; i < differs->lvwDifferences->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = differs->lvwDifferences->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2)});
    }
    // The screen column follows the inverted flag and the device column its opposite. If the flag
    // is now true, the row reads する on screen and しない in the device.
    const QString fileBlackOut = shown.blnBlackOut ? QStringLiteral("する") : QStringLiteral("しない");
    const QString deviceBlackOut = shown.blnBlackOut ? QStringLiteral("しない") : QStringLiteral("する");
    EXPECT_EQ(rows,
              (QList<QStringList>{{QStringLiteral("停電や復電時に通報する"), fileBlackOut, deviceBlackOut},
                                  {QStringLiteral("通報先2：通報先の電話番号"), QStringLiteral("0459998888"),
                                   QStringLiteral("0451112222")}}));

    // The record, its file, its title and its unsaved state are as they were; nothing was written.
    EXPECT_EQ(G_Settings, shown);
    EXPECT_EQ(G_SettingsPath, other);
    EXPECT_EQ(window().windowTitle(), title);
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(window().findChild<QLineEdit *>(QStringLiteral("txtTelNum(2)"))->text(),
              QStringLiteral("0459998888"));
    EXPECT_EQ(sim.blocksWritten(), written);
}

// The device holds the record's settings, kept in a memory file the simulator loads.
void loadInto(SimProcess &sim, const TestFolder &folder, const DeviceSettings &record)
{
    // The memory image goes through the test's folder because the simulator's load command takes a
    // file name. Each call overwrites device.bin, and an answer that does not start with OK fails
    // the test.
    folder.writeBytes(QStringLiteral("device.bin"), MemoryHolding(record));
    ASSERT_TRUE(sim.command(QStringLiteral("load ") + folder.filePath(QStringLiteral("device.bin")))
                    .startsWith(QLatin1String("OK")));
}

TEST_F(DeviceCommandTest, aComparisonOfARecordWithoutAFileSaysTheDeviceIsReadAndCallsItTheScreensSettings)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim);
    // The device holds one voice destination while the window keeps its untouched defaults, so the
    // comparison has something to list without a file having been opened.
    DeviceSettings device;
    SetDefaultSettings(device, model::FType);
    device.intTelType(1) = teltype::Voice;
    device.strTelNum(1) = QStringLiteral("0312345678");
    device.strCenter(1) = QStringLiteral("D9");
    loadInto(sim, folder, device);
    ASSERT_TRUE(G_SettingsPath.isEmpty());

    trigger(QStringLiteral("mnuCompareDevice"));
    frmSendData21 *wizard = shownWizard();
    ASSERT_NE(wizard, nullptr);
    // Title and message are checked before the walk, since the wizard is closed and deleted at its
    // end.
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("本体の設定と比較"));
    EXPECT_TRUE(wizard->lblMainMsg->text().contains(QStringLiteral("画面の設定内容は変更されません。")));
    runWizardToTheEnd();

    frmCompareDevice *result = window().findChild<frmCompareDevice *>();
    ASSERT_NE(result, nullptr);
    // A record without a file is saved nowhere.
    EXPECT_TRUE(
        result->lblResult->text().startsWith(QStringLiteral("Corvane 7Fの設定は、画面の設定(未保存)と ")))
        << result->lblResult->text().toStdString();
    EXPECT_EQ(result->lvwDifferences->headerItem()->text(1), QStringLiteral("画面の設定(未保存)"));
    EXPECT_TRUE(G_SettingsPath.isEmpty());
}

// Detection reads whichever variant answers; a device of the other variant is never "the same".
TEST_F(DeviceCommandTest, aComparisonWithDetectionRefusesADeviceOfTheOtherVariant)
{
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A")});
    useSimulator(sim);
    // The window holds an F-type file while the simulator answers as an A type. Detection lets the
    // transfer get through to that device, so the refusal comes from the comparison after it.
    SetComAuto(true);
    DeviceSettings device;
    SetDefaultSettings(device, model::AType);
    loadInto(sim, folder, device);
    const QString path =
        settingsFile(QStringLiteral("site.INI"), QStringLiteral("0312345678"), QStringLiteral("0451112222"));
    open(path);
    const DeviceSettings shown = G_Settings;

    trigger(QStringLiteral("mnuCompareDevice"));
    runWizardToTheEnd();

    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral("本体は Corvane 7A で、画面の設定は Corvane 7F の設定です。"
                                         "機種が違うため比べられません。")});
    EXPECT_EQ(window().findChild<frmCompareDevice *>(), nullptr);
    EXPECT_EQ(G_Settings, shown);
    // The answer of an A-type device must not leave its variant behind in G_ModelType, which
    // belongs to the F-type record on screen.
    EXPECT_EQ(G_ModelType, model::FType);
    EXPECT_EQ(window().windowTitle(), path + QStringLiteral(" - ") + kFCaption);
}

// The settings kept before a write are the file the window saves after reading the same device.
TEST_F(DeviceCommandTest, theSettingsKeptBeforeAWriteAreTheFileAReadOfTheSameDeviceSaves)
{
    // The device's first contents are obtained in two ways: by a read that is saved as
    // received.INI, and by the copy the program keeps when new.INI is written over them. The two
    // files must be equal byte for byte.
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim);
    DeviceSettings before;
    SetDefaultSettings(before, model::FType);
    before.intTelType(1) = teltype::Voice;
    before.strTelNum(1) = QStringLiteral("0311112222");
    before.strCenter(1) = QStringLiteral("D9");
    loadInto(sim, folder, before);

    trigger(QStringLiteral("mnuReadTransFile"));
    runWizardToTheEnd();
    const QString received = folder.filePath(QStringLiteral("received.INI"));
    // The answer is queued before the command, because the scripted dialog is answered while
    // trigger() is still running.
    kit.answerNextFile(received);
    trigger(QStringLiteral("mnuMakeConfigFile"));
    ASSERT_EQ(G_SettingsPath, received);

    const QString sent =
        settingsFile(QStringLiteral("new.INI"), QStringLiteral("0312345678"), QStringLiteral("0451112222"));
    open(sent);
    trigger(QStringLiteral("mnuSendData"));
    runWizardToTheEnd();
    const QList<KeptBackup> kept = ListDeviceBackups();
    // One entry, although there were two transfers: the read keeps nothing, the write keeps what
    // it is about to replace.
    ASSERT_EQ(kept.size(), 1);
    // The note beside it names the port of the write, its device and the file on screen.
    EXPECT_EQ(kept[0].origin.port, QStringLiteral("COM3"));
    EXPECT_EQ(kept[0].origin.device, sim.linkPath());
    EXPECT_EQ(kept[0].origin.settingsFile, QDir::toNativeSeparators(sent));
    EXPECT_FALSE(kept[0].origin.unsaved);
    // readBytes takes a name relative to the test's folder, so the absolute path of the kept file
    // is converted first.
    EXPECT_EQ(folder.readBytes(QDir(folder.filePath(QString())).relativeFilePath(kept[0].iniPath)),
              folder.readBytes(QStringLiteral("received.INI")));
}

// Closing the main window or 終了 while a batch writes devices goes through the batch window's
// question: いいえ leaves everything as it was; はい cancels every send, and the program closes
// once the report says what each device holds.
TEST_F(DeviceCommandTest, closingWhileABatchWritesAsksThroughTheBatchWindowAndClosesOnlyAfterItsReport)
{
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--pace")});
    // This test maps its port itself, as COM1 and without useSimulator, so it has to make sure on
    // its own that the simulator is up.
    ASSERT_TRUE(sim.isReady());
    MapPorts({{1, sim.linkPath()}});
    ASSERT_TRUE(QFile::link(BuildBinDir() + QStringLiteral("/cv7f-tool"), folder.filePath(QStringLiteral("cv7f-tool"))));
    DeviceSettings record;
    SetDefaultSettings(record, model::FType);
    record.intTelType(1) = teltype::Voice;
    record.strTelNum(1) = QStringLiteral("0312345678");
    // Filling the twelve messages with 20 characters each gives 12 x 20 = 240 characters to
    // transfer, so there is still something left to write when the close commands arrive.
    for (int m = 1; m <= 12; ++m)
        record.strMessage(m) = QString(20, QChar(0x8B66));
    QString big = folder.filePath(QStringLiteral("big.ini"));
    ASSERT_EQ(settingsfile::write(big, true, record), 0);
    bool closed = false;
    QObject::connect(&window(), &frmCV7F::closed, [&closed] { closed = true; });
    // A QPointer turns null if the batch window is deleted when the program closes, so the later
    // checks can ask about it without touching a deleted object.
    QPointer<frmBatchSend> batch = frmBatchSend::open(&window());
    ASSERT_EQ(batch->rowCount(), 1);
    batch->setRowFile(0, big);
    batch->cmdStart->click();
    // The wait also ends when the batch stops early, so a failed start shows at once in the next
    // ASSERT instead of after the full two minutes.
    ASSERT_TRUE(WaitUntil([&] { return sim.blocksWritten() >= 1 || !batch->isRunning(); }, 120000));
    ASSERT_TRUE(batch->isRunning());
    const QString question = QStringLiteral("書き込み中の機器があります。書き込みを中止して閉じますか？");

    // いいえ is answered twice, once for the window's close and once for the menu's 終了, and both must
    // ask the same question.
    kit.answerNext(MsgResult::No);
    window().close();
    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuEndOfApp"));
    EXPECT_EQ(kit.boxTexts(), (QStringList{question, question}));
    // Gives a close that was only queued the chance to run, so that the checks below would notice
    // it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window().isVisible());
    ASSERT_FALSE(batch.isNull());
    EXPECT_TRUE(batch->isRunning()) << "いいえ leaves the batch writing";

    kit.answerNext(MsgResult::Yes);
    window().close();
    // close() may return before the program has closed, because the cancelled sends and the report
    // come first. The closed signal marks the end of that.
    ASSERT_TRUE(WaitUntil([&] { return closed; }, 120000));
    ASSERT_FALSE(!batch.isNull() && batch->isRunning());
    QDir batches(folder.filePath(QStringLiteral("batches")));
    const QStringList runs = batches.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(runs.size(), 1);
    QFile report(batches.filePath(runs[0] + QStringLiteral("/report.csv")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The report has to say that the device was left half written, which follows from the cancel
    // coming after at least one block.
    EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(QStringLiteral("失敗：転送を中止しました。（本体の設定は書き込み途中です）")));
    EXPECT_TRUE(sim.command(QStringLiteral("status")).contains(QStringLiteral("port=closed")));
}

} // namespace
