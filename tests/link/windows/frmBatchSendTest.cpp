// The window that writes several devices at once, driven through its controls on the offscreen
// platform against device simulators, one per pseudo-terminal, with the real cv7f-tool as the
// sends it runs.
#include "frmBatchSend.h"

#include "BatchRunner.h"
#include "Cls_Ini.h"
#include "CodeTables.h"
#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "PortAssignmentDialog.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "ScriptedToolkit.h"
#include "ScreenFit.h"
#include "SessionEndWatcher.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferFileCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// Two minutes in milliseconds, the limit for the waits that depend on a batch, a paced write or
// the window's end.
constexpr int kBatchMs = 120000;

// An F-type record that differs between calls in the number alone, which goes into two fields. The
// tests pass plain digits for a file that passes the checks and a number with hyphens for one that
// fails them.
DeviceSettings siteSettings(const QString &number)
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.strSikibetu = QStringLiteral("ｿｳｺ");
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = number;
    s.intTelType(2) = teltype::ToneModem;
    s.strTelNum(2) = QStringLiteral("09011112222");
    s.strCenter(2) = QStringLiteral("D9");
    s.strRecNumber(1) = number;
    return s;
}

// A settings file with messages as long as the checks and the memory let them be: a write of
// many blocks.
QString writeFullLengthFile(const QString &path)
{
    // Each pass tries messages one character longer in a second file, and only a trial that passes
    // replaces the file at the path. If 5 characters were the first to fail, the path would hold
    // the file with 4. The loop has no limit of its own: it ends when the image or the file check
    // refuses a trial.
    for (int chars = 1;; ++chars) {
        DeviceSettings s = siteSettings(QStringLiteral("0312345678"));
        // The twelve messages grow together, so one more pass adds twelve characters to the
        // record.
        for (int i = 1; i <= 12; ++i)
            s.strMessage(i) = QString(chars, QChar(0x8B66)); // 警
        std::array<quint8, eeprom::kBufferSize> image{};
        QString trial = path + QStringLiteral(".next");
        EXPECT_EQ(settingsfile::write(trial, true, s), 0);
        // A result of zero or less means no image could be built; the file check is then not
        // needed to refuse the trial.
        if (BuildEepromImage(s, image) <= 0 ||
            !CheckFileForTransfer(trial, model::FType).problems.isEmpty()) {
            // Had the first trial failed, nothing would have been renamed yet and the returned
            // path would name no file.
            EXPECT_GT(chars, 1);
            return path;
        }
        // QFile::rename does not replace an existing file, so the shorter one has to go first. On
        // the first pass there is none, and the failed remove does no harm.
        QFile::remove(path);
        EXPECT_TRUE(QFile::rename(trial, path));
    }
}

// The image a send of the file writes: the record as the window would show it.
QByteArray imageOf(const QString &path)
{
    const TransferFileCheck check = CheckFileForTransfer(path, model::FType);
    EXPECT_TRUE(check.record.has_value()) << path.toStdString();
    std::array<quint8, eeprom::kBufferSize> image{};
    // A file without a record gives length 0 and so an empty array; the optional is not
    // dereferenced then, and the expectation above reports the file.
    const qint32 length = check.record ? BuildEepromImage(*check.record, image) : 0;
    return QByteArray(reinterpret_cast<const char *>(image.data()), length);
}

// The common ground of the window's tests. The simulators are started and mapped to ports before
// the window opens, because it takes its rows from the ports whose devices are there. The main
// window's globals are set to something a batch must not touch, and compared again afterwards.
class BatchSendWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data files have to be in the folder before the code tables are loaded.
        folder.installDataFiles();
        ASSERT_TRUE(LoadCodeTables());
        // The sends are the build's cv7f-tool, found where the window looks: in the program folder.
        ASSERT_TRUE(QFile::link(BuildBinDir() + QStringLiteral("/cv7f-tool"),
                                folder.filePath(QStringLiteral("cv7f-tool"))));
        // The main window's record: an A-type file, changed since it was saved.
        SetDefaultSettings(G_Settings, model::AType);
        // The number is set in the current record and not in the saved one, and this difference is
        // what makes the main record count as changed. Its A type also differs from the F type of
        // the files sent, so a batch that loaded a file into the globals would show.
        G_Settings.strTelNum(1) = QStringLiteral("0999999999");
        SetDefaultSettings(G_SavedSettings, model::AType);
        G_ModelType = model::AType;
        G_SettingsPath = folder.filePath(QStringLiteral("main.ini"));
        // Copied last, once the record has its final content, as the reference for
        // expectMainRecordUntouched.
        mainRecord = G_Settings;
    }

    // The pointer is null if the window has already deleted itself, and deleting null does
    // nothing. Otherwise the window goes here, while the simulators, the toolkit and the folder
    // still exist.
    void TearDown() override { delete window.data(); }

    // Takes one argument list per simulator; the position in the list decides the port. A failed
    // assertion leaves this helper and not the test that called it.
    void startSimulators(const QList<QStringList> &arguments)
    {
        QMap<int, QString> map;
        for (const QStringList &args : arguments) {
            sims.push_back(std::make_unique<SimProcess>(args));
            ASSERT_TRUE(sims.back()->isReady());
        }
        // COM1, COM2 and COM4; COM3 stays without a device.
        const int ports[] = {1, 2, 4, 5};
        // The table above has four ports, so a call may pass at most four lists. The fourth
        // simulator lands on COM5, and the rows follow the order of the simulators because the
        // ports ascend.
        for (size_t i = 0; i < sims.size(); ++i)
            map.insert(ports[i], sims[i]->linkPath());
        MapPorts(map);
    }

    // The reference is good only until the window is deleted. Tests that close it must not use it
    // after waitForWindowGone has succeeded.
    frmBatchSend &openWindow()
    {
        window = frmBatchSend::open(nullptr);
        return *window;
    }

    // A write result of 0 is success. The path comes back either way, so a failed write shows as a
    // failed expectation and the test runs on.
    QString writeSettings(const QString &name, const DeviceSettings &record)
    {
        QString path = folder.filePath(name);
        EXPECT_EQ(settingsfile::write(path, true, record), 0);
        return path;
    }

    // Plays a file drop on a row without a mouse: an enter event, then the drop, both sent to the
    // viewport, which is the part of a table that receives drags.
    void dropFile(int row, const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget *viewport = window->grdDevices->viewport();
        // visualRect answers in the viewport's coordinates, the same ones the events need, and the
        // centre of the cell lies clearly inside the row meant.
        const QPoint at =
            window->grdDevices->visualRect(window->grdDevices->model()->index(row, frmBatchSend::ColDevice))
                .center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        // In a real drag an enter that is not accepted is never followed by a drop, so the drop is
        // sent only after this.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    // Until the window is gone: deleted once closed, when the events run.
    bool waitForWindowGone()
    {
        return WaitUntil(
            [this] {
                // Running the events is not enough: Qt holds back a deferred delete posted at the
                // same loop level, so it is sent by hand at each look.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return window.isNull();
            },
            kBatchMs);
    }

    // Before a batch has started there is no runner, which counts as not finished. The wait then
    // runs to its limit instead of following a null pointer.
    bool waitForEnd() const
    {
        return WaitUntil([this] { return window->runner() && window->runner()->hasFinished(); }, kBatchMs);
    }

    // Compares the globals with what SetUp left, the modified flag included: a batch that saved or
    // reloaded the main record could leave equal values and still clear the flag.
    void expectMainRecordUntouched() const
    {
        EXPECT_TRUE(G_Settings == mainRecord);
        EXPECT_EQ(G_ModelType, model::AType);
        EXPECT_EQ(G_SettingsPath, folder.filePath(QStringLiteral("main.ini")));
        EXPECT_TRUE(IsSettingsChanged()) << "the modified flag stays set";
    }

    // Declared first and so destroyed last, after the simulators and the toolkit.
    TestFolder folder;
    ScriptedToolkit kit;
    std::vector<std::unique_ptr<SimProcess>> sims;
    // Does not own the window. It turns null by itself when the window is deleted, which is what
    // waitForWindowGone and TearDown rely on.
    QPointer<frmBatchSend> window;
    DeviceSettings mainRecord;
};

// Three sends with three different fates in one batch: one runs through, one has to wait for its
// device, one fails its verification. None of them may hold up or spoil the others.
TEST_F(BatchSendWindow, threeDevices_eachGetsItsFileAndItsRowSaysHowItEnded)
{
    // The second device is switched off: its send waits for the model code, as the wizard does.
    startSimulators({{QStringLiteral("--auto-on")}, {}, {QStringLiteral("--auto-on")}});
    // The third simulator is on COM4 and so in row 2. The fault is set before the window opens, so
    // it is in place for the whole send.
    ASSERT_TRUE(sims[2]->command(QStringLiteral("fault verify-mismatch")).startsWith(QLatin1String("OK")));
    const QString tokyo =
        writeSettings(QStringLiteral("tokyo.ini"), siteSettings(QStringLiteral("0312345678")));
    const QString osaka =
        writeSettings(QStringLiteral("osaka.ini"), siteSettings(QStringLiteral("0687654321")));
    frmBatchSend &w = openWindow();

    // A row for each port whose device is there, described as the assignment window does.
    ASSERT_EQ(w.rowCount(), 3);
    // rowOfPort goes from a port number to a row, and gives -1 for a port without a row: COM4 is
    // row 2 because COM3 has no device.
    EXPECT_EQ(w.rowOfPort(1), 0);
    EXPECT_EQ(w.rowOfPort(2), 1);
    EXPECT_EQ(w.rowOfPort(3), -1);
    EXPECT_EQ(w.rowOfPort(4), 2);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(w.cellText(r, frmBatchSend::ColDevice), sims[static_cast<size_t>(r)]->linkPath());
        EXPECT_FALSE(w.chkPort(r)->isChecked()) << "no file, no write";
    }
    // The window shows the port number as a full-width digit, while the report further down writes
    // COM1 in plain ASCII.
    EXPECT_EQ(w.chkPort(0)->text(), QStringLiteral("COM１"));

    // One file for all, then the second row's own, dropped onto it, then the first chosen again.
    kit.answerNextFile(tokyo);
    // The order matters: the file for all fills the three rows, the drop replaces that of row 1,
    // and choosing again for row 0 must leave row 1 with osaka.ini.
    w.cmdFileForAll->click();
    dropFile(1, osaka);
    kit.answerNextFile(tokyo);
    w.cmdFile(0)->click();
    // Two requests for three choices, since a drop opens no dialog. Request 1 is therefore the one
    // from the button of row 0, and its title names that row's port.
    ASSERT_EQ(kit.fileRequests().size(), 2);
    EXPECT_EQ(kit.fileRequests()[1].title, QStringLiteral("COM１ に書き込む設定ファイル"));
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColFile), QStringLiteral("tokyo.ini"));
    EXPECT_EQ(w.cellText(1, frmBatchSend::ColFile), QStringLiteral("osaka.ini"));
    EXPECT_EQ(w.cellText(2, frmBatchSend::ColFile), QStringLiteral("tokyo.ini"));
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(w.chkPort(r)->isChecked());

    w.cmdStart->click();
    EXPECT_FALSE(w.cmdStart->isEnabled());
    EXPECT_TRUE(w.cmdCancel->isEnabled());
    // Row 1 must first ask for the power switch. Turning the device on before that would not show
    // that the send waits for it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return w.cellText(1, frmBatchSend::ColState) ==
                   QStringLiteral("本体の電源スイッチをONにして下さい。");
        },
        kBatchMs))
        << w.cellText(1, frmBatchSend::ColState).toStdString();
    ASSERT_TRUE(sims[1]->command(QStringLiteral("on")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(w.prgProgress(0)->value(), 100);
    EXPECT_EQ(w.prgProgress(1)->value(), 100);
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColResult), QStringLiteral("書き込み完了"));
    EXPECT_EQ(w.cellText(1, frmBatchSend::ColResult), QStringLiteral("書き込み完了"));
    // The result has to name an address and say that the comparison failed. Which address it was
    // is left open.
    const QString fault = w.cellText(2, frmBatchSend::ColResult);
    EXPECT_TRUE(fault.startsWith(QStringLiteral("失敗：アドレス"))) << fault.toStdString();
    EXPECT_TRUE(fault.contains(QStringLiteral("照合で一致しませんでした"))) << fault.toStdString();
    // A device left with part of its settings says so where a long result is cut short.
    EXPECT_EQ(w.cellText(2, frmBatchSend::ColState), QStringLiteral("本体の設定は書き込み途中です"));
    EXPECT_TRUE(w.cmdStart->isEnabled());
    EXPECT_FALSE(w.cmdCancel->isEnabled());
    // The message counts the devices that did not finish against those in the batch: one of three.
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("3 台中 1 台の書き込みが終わりませんでした。"));

    // The devices hold exactly their files' images.
    const QByteArray imageTokyo = imageOf(tokyo);
    const QByteArray imageOsaka = imageOf(osaka);
    // With equal images, two devices that got each other's file would pass the comparison below.
    ASSERT_NE(imageTokyo, imageOsaka);
    // Compared from offset 0x20 up to the length of the image. The first 0x20 bytes, and whatever
    // the device holds after the image, stay out of it.
    EXPECT_EQ(sims[0]->memory().mid(0x20, imageTokyo.size() - 0x20), imageTokyo.mid(0x20));
    EXPECT_EQ(sims[1]->memory().mid(0x20, imageOsaka.size() - 0x20), imageOsaka.mid(0x20));

    // The report: a row per device; the transfer logs beside it; the folder opens on the desktop.
    ASSERT_FALSE(w.reportFolder().isEmpty());
    EXPECT_TRUE(w.reportFolder().startsWith(folder.filePath(QStringLiteral("batches/"))));
    QFile report(QDir(w.reportFolder()).filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray csv = report.readAll();
    // The first three bytes are left off before the text is split. The empty piece after the last
    // line break is dropped too, so three devices and the heading make 4 rows, and rows[1] belongs
    // to row 0 of the window.
    const QStringList rows = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral(",COM1,") + sims[0]->linkPath() + QLatin1Char(',')));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("osaka.ini,書き込み完了,")));
    // Each question mark stands for exactly one character. Three matches mean that the failed send
    // left a log as well.
    EXPECT_EQ(QDir(w.reportFolder()).entryList({QStringLiteral("report-0?-COM?.txt")}).size(), 3);
    EXPECT_TRUE(w.cmdOpenFolder->isEnabled());
    w.cmdOpenFolder->click();
    EXPECT_EQ(kit.openedFiles(), QStringList{w.reportFolder()});

    expectMainRecordUntouched();
    // Even a batch with a failed device ends without a box; the rows, the message line and the
    // report carry the outcome.
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
}

class CheckedFiles : public BatchSendWindow, public ::testing::WithParamInterface<bool>
{
};

// The parameter is the preference to ignore errors. The same two files are sent either way, and
// only the fate of the faulty one may change.
TEST_P(CheckedFiles, aFileWithErrorsIsMarkedAndSkippedUnlessErrorsAreIgnored)
{
    const bool ignoreErrors = GetParam();
    {
        // The preference has to be in its file before the window opens. The file is read first,
        // one value is changed, and the whole is saved.
        Cls_Ini ini;
        ini.SetPath(GetPrefsPath());
        ini.Read();
        ini.SetValue(QStringLiteral("CV7設定"), QStringLiteral("IgnoreErrors"),
                     ignoreErrors ? QStringLiteral("True") : QStringLiteral("False"));
        ini.Save();
    }
    startSimulators({{QStringLiteral("--auto-on")}, {QStringLiteral("--auto-on")}});
    const QString good =
        writeSettings(QStringLiteral("good.ini"), siteSettings(QStringLiteral("0312345678")));
    // The two files differ only in the telephone number; the hyphens are what the check objects
    // to.
    const QString bad =
        writeSettings(QStringLiteral("bad.ini"), siteSettings(QStringLiteral("03-1234-5678")));
    frmBatchSend &w = openWindow();
    ASSERT_EQ(w.rowCount(), 2);
    w.setRowFile(0, good);
    w.setRowFile(1, bad);
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColState), QStringLiteral("書き込めます（Ｆタイプ）"));
    const QString marked = w.cellText(1, frmBatchSend::ColState);
    EXPECT_TRUE(marked.startsWith(
        ignoreErrors ? QStringLiteral("誤りがありますが書き込みます：設定内容に誤りがあります：")
                     : QStringLiteral("書き込めません：設定内容に誤りがあります：")))
        << marked.toStdString();
    EXPECT_TRUE(w.chkPort(0)->isChecked());
    // A row the batch leaves out is not shown ticked for writing; ticked by hand all the same, it
    // goes into the report as a device not written.
    EXPECT_EQ(w.chkPort(1)->isChecked(), ignoreErrors);
    if (!ignoreErrors) {
        EXPECT_TRUE(
            w.chkPort(1)->toolTip().startsWith(QStringLiteral("書き込めません：設定内容に誤りがあります：")))
            << w.chkPort(1)->toolTip().toStdString();
        w.chkPort(1)->setChecked(true);
    }

    w.cmdStart->click();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColResult), QStringLiteral("書き込み完了"));
    if (ignoreErrors) {
        EXPECT_EQ(w.cellText(1, frmBatchSend::ColResult), QStringLiteral("書き込み完了"));
        EXPECT_GT(sims[1]->blocksWritten(), 0);
    } else {
        // The row gives the check's complaint as its result, and its state says that nothing was
        // written.
        EXPECT_TRUE(w.cellText(1, frmBatchSend::ColResult)
                        .startsWith(QStringLiteral("失敗：設定内容に誤りがあります：")))
            << w.cellText(1, frmBatchSend::ColResult).toStdString();
        EXPECT_EQ(w.cellText(1, frmBatchSend::ColState), QStringLiteral("書き込みませんでした"));
        EXPECT_FALSE(w.chkPort(1)->isChecked()) << "unticked once the batch left it out";
        // Two signs from the device itself: no block arrived, and although it was started with
        // --auto-on its power is still off.
        EXPECT_EQ(sims[1]->blocksWritten(), 0);
        EXPECT_TRUE(sims[1]->command(QStringLiteral("status")).contains(QStringLiteral("power=off")))
            << "its port was never opened";
    }
    // The good device is written in both cases, so a faulty neighbour does not stop the batch.
    EXPECT_GT(sims[0]->blocksWritten(), 0);
    expectMainRecordUntouched();
}

INSTANTIATE_TEST_SUITE_P(IgnoreErrors, CheckedFiles, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "ignored" : "heeded"); });

// Cancel, or closing the window and saying yes, mid-write: each send takes the wizard's cancel
// path and the row says the device holds part of its settings.
class CancelMidWrite : public BatchSendWindow, public ::testing::WithParamInterface<bool>
{
};

// Both ways of cancelling run through one test, chosen by the parameter, as they must end in the
// same result text and leave the port free. Only what happens to the window differs.
TEST_P(CancelMidWrite, eachRunningSendEndsAndTheRowSaysTheDeviceIsHalfWritten)
{
    const bool byClosing = GetParam();
    // At the line's real speed a full-length write takes seconds.
    startSimulators({{QStringLiteral("--auto-on"), QStringLiteral("--pace")}});
    const QString big = writeFullLengthFile(folder.filePath(QStringLiteral("big.ini")));
    frmBatchSend &w = openWindow();
    ASSERT_EQ(w.rowCount(), 1);
    w.setRowFile(0, big);
    w.cmdStart->click();
    // Cancelled once the device itself holds a new block: the send counts a block as it sends
    // it, and a cancel right then may clear it from the line before the device has it.
    ASSERT_TRUE(WaitUntil([&] { return sims[0]->blocksWritten() >= 1 || w.runner()->hasFinished(); }, kBatchMs));
    ASSERT_FALSE(w.runner()->hasFinished()) << w.cellText(0, frmBatchSend::ColState).toStdString() << " / "
                                            << w.cellText(0, frmBatchSend::ColResult).toStdString();

    const BatchRunner *runner = w.runner();
    QString result;
    // The result is kept at the moment the batch ends. When the window is closed it takes its
    // cells with it, and they could not be read afterwards.
    QObject::connect(runner, &BatchRunner::finished,
                     [&] { result = statuslines::resultText(runner->row(0).status); });
    if (byClosing) {
        // The answer is queued before the close, because close() shows the question and takes the
        // answer before it returns.
        kit.answerNext(MsgResult::Yes);
        w.close();
        ASSERT_EQ(kit.boxTexts(),
                  QStringList{QStringLiteral("書き込み中の機器があります。書き込みを中止して閉じますか？")});
        // From here the window and its runner are gone in this branch. What follows uses only the
        // kept result and the simulator.
        ASSERT_TRUE(waitForWindowGone()) << "the window goes once the send has ended";
    } else {
        w.cmdCancel->click();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(w.cellText(0, frmBatchSend::ColState), QStringLiteral("中止しました"));
        EXPECT_EQ(w.cellText(0, frmBatchSend::ColResult), result);
    }
    // The result must say that the send failed and that the device was left partway through,
    // whichever way it was cancelled.
    EXPECT_TRUE(result.startsWith(QStringLiteral("失敗：")));
    EXPECT_TRUE(result.contains(QStringLiteral("書き込み途中"))) << result.toStdString();
    // The port is free again: the device answers the next opener.
    EXPECT_TRUE(WaitUntil(
        [&] { return sims[0]->command(QStringLiteral("status")).contains(QStringLiteral("port=closed")); }));
    // More than none, because the cancel waited for a block in the device; fewer than 100, as the
    // sign that the write was cut off.
    const int written = sims[0]->blocksWritten();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 100);
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelMidWrite, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "closing" : "cancelButton");
});

// The window opens and takes a file even without the tool; its absence comes to light on Start,
// which must then leave no trace of a batch.
TEST_F(BatchSendWindow, withoutTheToolNothingStartsAndTheBoxSaysWhy)
{
    startSimulators({{QStringLiteral("--auto-on")}});
    // Removes the link that SetUp made in the program folder. The tool it points to in the build
    // stays for the other tests.
    QFile::remove(folder.filePath(QStringLiteral("cv7f-tool")));
    frmBatchSend &w = openWindow();
    w.setRowFile(0, writeSettings(QStringLiteral("site.ini"), siteSettings(QStringLiteral("0312345678"))));
    w.cmdStart->click();
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(QStringLiteral("書き込みに使うプログラムが見つかりません。")))
        << kit.boxes()[0].text.toStdString();
    EXPECT_TRUE(kit.boxes()[0].text.contains(folder.filePath(QStringLiteral("cv7f-tool"))));
    // No runner, no folder for reports and no block in the device: the refusal comes before any
    // part of a batch is set up.
    EXPECT_EQ(w.runner(), nullptr);
    EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("batches"))).exists());
    EXPECT_EQ(sims[0]->blocksWritten(), 0);
}

// A second call while the window is open must give the same window, and after closing there must
// be no current one, so that the next call can make a new one.
TEST_F(BatchSendWindow, opensOnceAtATime)
{
    startSimulators({{QStringLiteral("--auto-on")}});
    frmBatchSend *first = frmBatchSend::open(nullptr);
    // Kept in the fixture so that waitForWindowGone can watch it and TearDown removes it if the
    // test stops early.
    window = first;
    EXPECT_EQ(frmBatchSend::open(nullptr), first);
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::Tool));
    first->close();
    ASSERT_TRUE(waitForWindowGone()) << "deleted once closed";
    EXPECT_EQ(frmBatchSend::current(), nullptr);
}

// The device a row names is the device written: a port re-assigned after the window opened is
// taken at the start, and the row shows it before anything is written.
TEST_F(BatchSendWindow, aPortReassignedWhileTheWindowIsOpenWritesTheDeviceTheRowThenNames)
{
    startSimulators({{QStringLiteral("--auto-on")}});
    // Started apart from the fixture's list, so it has no port yet and the window opens with the
    // first simulator on COM1.
    SimProcess other({QStringLiteral("--auto-on")});
    ASSERT_TRUE(other.isReady());
    const QString tokyo = writeSettings(QStringLiteral("tokyo.ini"), siteSettings(QStringLiteral("0312345678")));
    frmBatchSend &w = openWindow();
    ASSERT_EQ(w.rowOfPort(1), 0);
    w.setRowFile(0, tokyo);
    ASSERT_EQ(w.cellText(0, frmBatchSend::ColDevice), sims[0]->linkPath());

    // The assignment changes behind the window's back; its row still names the first device until
    // Start compares.
    MapPorts({{1, other.linkPath()}});
    w.cmdStart->click();
    // The first click only brings the row up to date and says so. It needs a file chosen again and
    // a second click to write.
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(QStringLiteral("ポートの割り当てが変わったので")));
    EXPECT_EQ(w.runner(), nullptr) << "nothing starts on a row that named another device";
    ASSERT_EQ(w.rowOfPort(1), 0);
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColDevice), other.linkPath());
    // As 最新の情報に更新 does: a file was chosen for the device that was there, not for this one.
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColFile), QString());
    EXPECT_FALSE(w.chkPort(0)->isChecked());

    w.setRowFile(0, tokyo);
    w.cmdStart->click();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(w.cellText(0, frmBatchSend::ColResult), QStringLiteral("書き込み完了"));
    // The blocks went to the device the row names now, and the first one got none, though the row
    // named it when the window opened.
    EXPECT_GT(other.blocksWritten(), 0);
    EXPECT_EQ(sims[0]->blocksWritten(), 0);
    QFile report(QDir(w.reportFolder()).filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The report, too, has to name the new device beside COM1, not the one that was there when the
    // window opened.
    EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(QStringLiteral(",COM1,") + other.linkPath() + QLatin1Char(',')));
}

// The session ends (SIGTERM) while the window writes: every send takes its cancel path, every row
// and the report say what each device holds, and only then may the program end.
TEST_F(BatchSendWindow, sessionEndWhileWriting_cancelsEachSendAndRecordsEveryDeviceBeforeTheEnd)
{
    startSimulators({{QStringLiteral("--auto-on"), QStringLiteral("--pace")},
                     {QStringLiteral("--auto-on"), QStringLiteral("--pace")},
                     {QStringLiteral("--auto-on"), QStringLiteral("--pace")}});
    const QString big = writeFullLengthFile(folder.filePath(QStringLiteral("big.ini")));
    bool ended = false;
    // Has to exist before the signal is raised: SIGTERM without a handler would end the test
    // program itself. Its callback stands for the end of the program and only sets a flag.
    SessionEndWatcher sessionEnd([&ended] { ended = true; });
    frmBatchSend &w = openWindow();
    ASSERT_EQ(w.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        w.setRowFile(r, big);
    w.cmdStart->click();
    // Every device must hold a block before the signal, or its report row could not speak of a
    // partial write. A batch that ends early stops the wait as well.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return (sims[0]->blocksWritten() >= 1 && sims[1]->blocksWritten() >= 1 && sims[2]->blocksWritten() >= 1) ||
                   w.runner()->hasFinished();
        },
        kBatchMs));
    ASSERT_FALSE(w.runner()->hasFinished());
    // Read now, because the window may already have been deleted by the time the end is announced.
    const QString reportFolder = w.reportFolder();

    ::raise(SIGTERM);
    // The checks that follow wait for nothing more: once the callback has run, the ports must be
    // closed and the report complete, as the program could be gone the next moment.
    ASSERT_TRUE(WaitUntil([&] { return ended; }, kBatchMs));
    EXPECT_TRUE(kit.boxes().isEmpty()) << "the end of a session asks nothing";
    for (auto &sim : sims)
        EXPECT_TRUE(sim->command(QStringLiteral("status")).contains(QStringLiteral("port=closed")));
    QFile report(QDir(reportFolder).filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(report.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4);
    // Row 0 is the heading. The three device rows must say both that the transfer was cancelled
    // and that the device is partway through.
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(rows[r].contains(QStringLiteral("失敗：転送を中止しました。（本体の設定は書き込み途中です）")))
            << rows[r].toStdString();
    EXPECT_TRUE(waitForWindowGone());
}

// ---- by keyboard ------------------------------------------------------------------------------

// The window active, as after the user clicked into it.
void activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    // Activation takes effect only when the events run, and focus and shortcuts depend on it. A
    // failure leaves this helper only, as with any fatal assertion in a function the test calls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A table can use Tab to move among its cells, which would trap the keyboard. Here Tab has to
// leave it and go through the controls of the rows and then the buttons.
TEST_F(BatchSendWindow, tabLeavesTheTableAndReachesEveryRowAndButton)
{
    startSimulators({{}, {}});
    frmBatchSend &w = openWindow();
    ASSERT_EQ(w.rowCount(), 2);
    activate(w);
    w.grdDevices->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(w.focusWidget(), w.grdDevices);

    QList<QWidget *> reached;
    // Walks until the focus is back on the table, and at most 12 steps if it never returns; the
    // expected round has 9. If the table kept Tab for itself, the first step would already end the
    // loop with 1 entry.
    for (int i = 0; i < 12 && (reached.isEmpty() || reached.last() != w.grdDevices); ++i) {
        // The key goes to whatever has the focus at that step, as it would from a real keyboard.
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        reached << w.focusWidget();
    }
    // Cancel and the report's folder wait for a batch; everything else comes once, in order.
    const QList<QWidget *> expected{w.chkPort(0), w.cmdFile(0), w.chkPort(1), w.cmdFile(1), w.cmdFileForAll,
                                    w.cmdRefresh, w.cmdStart,   w.cmdClose,   w.grdDevices};
    // A round of another length stops here, before the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(reached.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(reached[i], expected[i])
            << i << " " << (reached[i] ? reached[i]->objectName().toStdString() : "-");

    // Space ticks the row the keyboard is on.
    w.chkPort(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.chkPort(1), Qt::Key_Space);
    EXPECT_TRUE(w.chkPort(1)->isChecked());
}

TEST_F(BatchSendWindow, everyButtonHasItsOwnMnemonic)
{
    startSimulators({{}});
    frmBatchSend &w = openWindow();
    QStringList keys;
    // The mnemonic is taken from the ampersand in the button's text. Six buttons must leave six
    // keys once duplicates are removed: if two shared a letter, 5 would remain.
    for (const QPushButton *button :
         {w.cmdFileForAll, w.cmdRefresh, w.cmdOpenFolder, w.cmdStart, w.cmdCancel, w.cmdClose}) {
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        EXPECT_FALSE(key.isEmpty()) << button->text().toStdString();
        keys << key.toString();
    }
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 6) << keys.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ(&N)"));
    EXPECT_EQ(w.cmdClose->text(), QStringLiteral("閉じる(&C)"));

    // Alt and the letter press the button, wherever the keyboard is.
    activate(w);
    w.grdDevices->setFocus(Qt::TabFocusReason);
    // The key is sent to the table, which is not the button meant, so the window closes only if
    // the shortcut works across the whole window.
    QTest::keyClick(w.grdDevices, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(waitForWindowGone());
}

// Esc closes an idle window wherever the keyboard is.
class EscapeWhenIdle : public BatchSendWindow, public ::testing::WithParamInterface<const char *>
{
};

// Esc is sent to the control that has the focus, so the window closes only if that control does
// not keep the key for itself. No batch is running, so no question may appear.
TEST_P(EscapeWhenIdle, closesTheWindow)
{
    startSimulators({{}});
    frmBatchSend &w = openWindow();
    activate(w);
    // The parameter is an object name. Renaming one of these controls makes the search fail at the
    // assertion below.
    QWidget *focus = w.findChild<QWidget *>(QString::fromLatin1(GetParam()));
    ASSERT_NE(focus, nullptr);
    focus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(waitForWindowGone());
    EXPECT_TRUE(kit.boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Focus, EscapeWhenIdle,
                         ::testing::Values("grdDevices", "cmdStart", "chkPort1", "cmdFile1"),
                         [](const auto &info) { return std::string(info.param); });

// Esc while a batch writes: the user is asked first; yes cancels every send (the window stays, its
// rows saying what each device holds), no leaves the batch writing.
class EscapeWhileWriting : public BatchSendWindow, public ::testing::WithParamInterface<bool>
{
};

// Unlike closing the window, Esc during a batch is about the batch alone: after a yes the window
// has to stay.
TEST_P(EscapeWhileWriting, asksAndCancelsOnlyOnYes)
{
    const bool yes = GetParam();
    startSimulators({{QStringLiteral("--auto-on"), QStringLiteral("--pace")}});
    const QString big = writeFullLengthFile(folder.filePath(QStringLiteral("big.ini")));
    frmBatchSend &w = openWindow();
    w.setRowFile(0, big);
    activate(w);
    w.cmdStart->click();
    // As for the other cancels, a block must be in the device first, and a batch that has already
    // ended stops the wait.
    ASSERT_TRUE(
        WaitUntil([&] { return sims[0]->blocksWritten() >= 1 || w.runner()->hasFinished(); }, kBatchMs));
    ASSERT_FALSE(w.runner()->hasFinished());

    // Queued before the key is pressed, since the box is shown and answered while the key is being
    // handled. That is also why the boxes can be checked right after it.
    kit.answerNext(yes ? MsgResult::Yes : MsgResult::No);
    QTest::keyClick(w.grdDevices, Qt::Key_Escape);
    ASSERT_EQ(kit.boxes().size(), 1);
    // The question speaks only of stopping the write, without the closing that the one on close()
    // also mentions.
    EXPECT_EQ(kit.boxes()[0].text, QStringLiteral("書き込み中の機器があります。書き込みを中止しますか？"));
    EXPECT_EQ(kit.boxes()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("複数台に書き込む"));
    if (yes) {
        ASSERT_TRUE(waitForEnd());
        EXPECT_TRUE(w.runner()->wasCancelled());
        EXPECT_EQ(w.cellText(0, frmBatchSend::ColState), QStringLiteral("中止しました"));
        EXPECT_FALSE(window.isNull()) << "Esc cancels the batch; the window stays to show how it ended";
        EXPECT_TRUE(w.isVisible());
    } else {
        // After a no, a further block in the device shows that the write goes on. With 3 blocks at
        // the answer, the wait is for a fourth.
        const int before = sims[0]->blocksWritten();
        ASSERT_TRUE(WaitUntil([&] { return sims[0]->blocksWritten() > before || w.runner()->hasFinished(); },
                              kBatchMs));
        EXPECT_FALSE(w.runner()->wasCancelled());
        // Ends the paced write early, after the check that nothing was cancelled by the answer.
        w.cmdCancel->click();
        ASSERT_TRUE(waitForEnd());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, EscapeWhileWriting, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "yes" : "no"); });

// The system's part in every box and file dialog: once it has gone, the main window is active.
class MainWindowTakesActivation final : public Toolkit
{
public:
    // Puts itself in front of the scripted toolkit: calls come here first and are passed on, so
    // the queued answers and the recorded boxes and requests stay in the script.
    MainWindowTakesActivation(ScriptedToolkit &script, QWidget &mainWindow)
        : m_script(script), m_main(mainWindow)
    {
        setToolkit(this);
    }
    // Hands the calls back to the script. The object is a local of the test, so this happens
    // before TearDown deletes the window.
    ~MainWindowTakesActivation() override { setToolkit(&m_script); }
    // A copy would restore the script a second time, at its own end, so copying is ruled out.
    MainWindowTakesActivation(const MainWindowTakesActivation &) = delete;
    MainWindowTakesActivation &operator=(const MainWindowTakesActivation &) = delete;

    MsgResult messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon) override
    {
        const MsgResult answer = m_script.messageBox(text, title, buttons, icon);
        activateMain();
        return answer;
    }
    QString inputBox(const QString &prompt, const QString &title) override
    {
        return m_script.inputBox(prompt, title);
    }
    std::optional<QString> fileDialog(const FileDialogRequest &request) override
    {
        const std::optional<QString> answer = m_script.fileDialog(request);
        activateMain();
        return answer;
    }
    void setWaitCursor(bool on) override { m_script.setWaitCursor(on); }
    void processEvents() override { m_script.processEvents(); }
    bool openWithDesktop(const QString &path) override { return m_script.openWithDesktop(path); }

private:
    // Waits until the main window really is active. Otherwise the tool window could look as if it
    // had taken the keyboard back without ever having lost it.
    void activateMain()
    {
        m_main.activateWindow();
        EXPECT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == &m_main; }));
    }

    ScriptedToolkit &m_script;
    QWidget &m_main;
};

struct FocusCase
{
    const char *name;
    // A function and not a pointer, because the cases are made before any window exists; it is
    // called once the window is open.
    std::function<QWidget *(frmBatchSend &)> control; // what the user pressed
};

class FocusAfterDialog : public BatchSendWindow, public ::testing::WithParamInterface<FocusCase>
{
};

// Opens a dialog from a control, lets the main window take the activation as it closes, and then
// expects both the tool window active and the focus on that control.
TEST_P(FocusAfterDialog, theKeyboardComesBackToTheControlThatOpenedIt)
{
    startSimulators({{}, {}});
    const QString tokyo =
        writeSettings(QStringLiteral("tokyo.ini"), siteSettings(QStringLiteral("0312345678")));
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    mainWindow.show();
    // Opened directly and not through openWindow, because it needs the main window as its owner.
    // The fixture's pointer is set all the same, for TearDown.
    frmBatchSend *w = frmBatchSend::open(&mainWindow);
    window = w;
    activate(*w);
    // Installed after the window has been activated, so the activation it moves away is the one
    // the user would have had.
    MainWindowTakesActivation system(kit, mainWindow);
    // Used by the two cases that open a file dialog. In the third, Start shows a box and this
    // answer stays in the queue.
    kit.answerNextFile(tokyo);

    auto *pressed = qobject_cast<QAbstractButton *>(GetParam().control(*w));
    ASSERT_NE(pressed, nullptr);
    pressed->click();
    // One dialog of either kind, counted together, so the same line serves all three cases.
    // Without a dialog the focus would not have been put to the test.
    ASSERT_EQ(kit.fileRequests().size() + kit.boxes().size(), 1) << "a dialog was shown";
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w; }))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    // A click made by code does not move the focus, so it is on this control only if the window
    // put it there.
    EXPECT_EQ(w->focusWidget(), pressed);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FocusAfterDialog,
    ::testing::Values(FocusCase{"rowFile", [](frmBatchSend &w) -> QWidget * { return w.cmdFile(1); }},
                      FocusCase{"fileForAll", [](frmBatchSend &w) -> QWidget * { return w.cmdFileForAll; }},
                      // Nothing ticked: a box says so.
                      FocusCase{"startWithNothingTicked",
                                [](frmBatchSend &w) -> QWidget * { return w.cmdStart; }}),
    named::CaseName());

// The file dialogs open in the settings folder, never in the folder the toolkit would choose
// itself: that is wherever its last file dialog was, and the port assignment's その他... opens
// one at /dev.
struct FolderCase
{
    const char *name;
    QString mainFile;   // the main window's file, relative to the test's folder; "" for none
    QString recentFile; // the most recent file
    QString chosenHere; // a file chosen in this window first
    QString expected;   // the folder the dialog opens in
};

class DialogFolder : public BatchSendWindow, public ::testing::WithParamInterface<FolderCase>
{
};

// The cases give the order of choice: a file chosen in this window comes before the main window's
// file, and that before the most recent one. In mainWindowsFile both of the last two are set, and
// site wins over recent.
TEST_P(DialogFolder, isTheSettingsFolderEvenAfterThePortChooserUsedDev)
{
    const FolderCase &c = GetParam();
    // The three folders are made for every case. The main and the recent file are only named,
    // never written; the folder they lie in is what counts.
    for (const QString &sub : {QStringLiteral("site"), QStringLiteral("recent"), QStringLiteral("chosen")})
        ASSERT_TRUE(QDir(folder.path()).mkpath(sub));
    // Keeps "none" as an empty string, where a path built on the test's folder would look like a
    // file.
    const auto path = [this](const QString &relative) {
        return relative.isEmpty() ? QString() : folder.filePath(relative);
    };
    G_SettingsPath = path(c.mainFile);
    // The list is global and outlives a test, so it is emptied before use and again at the end.
    RecentFiles.Clear();
    if (!c.recentFile.isEmpty())
        RecentFiles.Add(path(c.recentFile));
    startSimulators({{}, {}});

    {
        // Brings about the situation to guard against: the last entry in the device list opens a
        // file dialog at /dev, which is cancelled. The block ends the dialog's life before the
        // batch window opens.
        PortAssignmentDialog ports;
        ports.show();
        QComboBox *list = ports.cmbDevice(3);
        kit.answerNextFile(std::nullopt);
        list->setCurrentIndex(list->count() - 1);
        ports.close();
    }
    // Without a request at /dev the rest would prove nothing, so this is asserted before going on.
    ASSERT_EQ(kit.fileRequests().size(), 1);
    ASSERT_EQ(kit.fileRequests()[0].folder, QStringLiteral("/dev"));

    frmBatchSend &w = openWindow();
    ASSERT_EQ(w.rowCount(), 2);
    // The file is chosen for row 0, while the dialogs checked are those of row 1 and of the button
    // for all: the folder is remembered for the window, not for the row.
    if (!c.chosenHere.isEmpty()) {
        const QString chosen = writeSettings(c.chosenHere, siteSettings(QStringLiteral("0312345678")));
        kit.answerNextFile(chosen);
        w.cmdFile(0)->click();
    }
    kit.answerNextFile(std::nullopt);
    w.cmdFile(1)->click();
    kit.answerNextFile(std::nullopt);
    w.cmdFileForAll->click();
    ASSERT_GE(kit.fileRequests().size(), 3);
    // Looks at the last two requests, whatever came before. Without a file chosen here there are 3
    // and these are 1 and 2; with one there are 4 and they are 2 and 3.
    for (qsizetype i = kit.fileRequests().size() - 2; i < kit.fileRequests().size(); ++i)
        EXPECT_EQ(kit.fileRequests()[i].folder, folder.filePath(c.expected))
            << kit.fileRequests()[i].title.toStdString();
    RecentFiles.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DialogFolder,
    ::testing::Values(FolderCase{"mainWindowsFile",
                                 QStringLiteral("site/main.ini"),
                                 QStringLiteral("recent/r.ini"),
                                 {},
                                 QStringLiteral("site")},
                      FolderCase{
                          "recentFile", {}, QStringLiteral("recent/r.ini"), {}, QStringLiteral("recent")},
                      FolderCase{"chosenHere",
                                 QStringLiteral("site/main.ini"),
                                 {},
                                 QStringLiteral("chosen/c.ini"),
                                 QStringLiteral("chosen")}),
    named::CaseName());

TEST_F(BatchSendWindow, withNoFileAnywhereTheDialogOpensInTheDocumentsFolderNotTheToolkitsChoice)
{
    // Takes away the path SetUp gave and the recent files, the two sources the folder would
    // otherwise come from.
    G_SettingsPath.clear();
    RecentFiles.Clear();
    startSimulators({{}});
    frmBatchSend &w = openWindow();
    kit.answerNextFile(std::nullopt);
    w.cmdFile(0)->click();
    ASSERT_EQ(kit.fileRequests().size(), 1);
    // An empty folder in the request would leave the choice to the toolkit, so the window has to
    // name one, and one that exists.
    EXPECT_FALSE(kit.fileRequests()[0].folder.isEmpty());
    EXPECT_TRUE(QFileInfo(kit.fileRequests()[0].folder).isDir())
        << kit.fileRequests()[0].folder.toStdString();
}

// A row whose file keeps it out of a batch is unticked and says why, in its state and on its tick.
struct LeftOutCase
{
    const char *name;
    QString file; // in the test's folder
    QString why;  // how the state and the tick's hint begin
};

class LeftOutRow : public BatchSendWindow, public ::testing::WithParamInterface<LeftOutCase>
{
};

// Starts with a file that cannot be sent and then puts a good one in the same row, so both the
// marking and its removal are covered.
TEST_P(LeftOutRow, isUntickedAndSaysWhy)
{
    startSimulators({{}});
    // Both unusable files are written for every case, and the parameter picks one. For the missing
    // file nothing is written at all, so its name leads nowhere.
    writeSettings(QStringLiteral("bad.ini"), siteSettings(QStringLiteral("03-1234-5678")));
    folder.writeBytes(QStringLiteral("notes.ini"), QByteArray(64, '\x01'));
    frmBatchSend &w = openWindow();
    w.setRowFile(0, folder.filePath(GetParam().file));
    EXPECT_FALSE(w.chkPort(0)->isChecked());
    // Only the beginning is compared, as the text after it depends on what is wrong with the file.
    EXPECT_TRUE(w.cellText(0, frmBatchSend::ColState).startsWith(GetParam().why))
        << w.cellText(0, frmBatchSend::ColState).toStdString();
    EXPECT_TRUE(w.chkPort(0)->toolTip().startsWith(GetParam().why)) << w.chkPort(0)->toolTip().toStdString();

    // A good file in its place ticks the row again.
    w.setRowFile(0, writeSettings(QStringLiteral("good.ini"), siteSettings(QStringLiteral("0312345678"))));
    EXPECT_TRUE(w.chkPort(0)->isChecked());
    // The hint must be emptied too, or the ticked row would go on saying why it cannot be written.
    EXPECT_EQ(w.chkPort(0)->toolTip(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LeftOutRow,
    ::testing::Values(LeftOutCase{"checkFails", QStringLiteral("bad.ini"),
                                  QStringLiteral("書き込めません：設定内容に誤りがあります：")},
                      LeftOutCase{"missing", QStringLiteral("gone.ini"), QStringLiteral("書き込めません：")},
                      LeftOutCase{"notSettings", QStringLiteral("notes.ini"),
                                  QStringLiteral("書き込めません：")}),
    named::CaseName());

// ---- size and place ----------------------------------------------------------------------------

struct ScreenCase
{
    const char *name;
    QRect available; // the screen's free area in logical pixels: the panel taken off
    QRect owner;     // the main window's frame
    bool beside;     // whether there is room for the window beside the owner
};

class OpeningSize : public BatchSendWindow, public ::testing::WithParamInterface<ScreenCase>
{
};

// The beside flag follows from the room left by the owner: 1920-1192=728 on large100 and 1000 to
// the left of the owner on large100OwnerRight, but only 1366-1192=174 on small100. Where it is
// false, covering the owner is allowed.
TEST_P(OpeningSize, fitsTheScreenShowsEveryColumnAndButtonAndOpensBesideTheOwner)
{
    const ScreenCase &c = GetParam();
    startSimulators({{}, {}, {}, {}});
    // Set before the window opens, because its size and place are worked out then.
    kit.setAvailableScreenArea(c.available);
    QWidget mainWindow;
    mainWindow.setGeometry(c.owner);
    mainWindow.show();
    // Taken after the window is shown, and as the frame, since that is what the tool window must
    // not cover.
    const QRect owner = mainWindow.frameGeometry();
    window = frmBatchSend::open(&mainWindow);
    frmBatchSend &w = *window;
    ASSERT_EQ(w.rowCount(), 4);
    QApplication::processEvents();

    // The frame as the system's would be: the window with room for a title bar and borders.
    const QRect frame = w.geometry().marginsAdded(screenfit::FrameMargins(&w));
    EXPECT_TRUE(c.available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    if (c.beside) {
        EXPECT_FALSE(frame.intersects(owner)) << "beside the main window, not over it";
    }

    QHeaderView *header = w.grdDevices->horizontalHeader();
    const int viewport = w.grdDevices->viewport()->width();
    // Two limits on every column: wide enough for its heading, and ending inside the viewport.
    // Together they mean that the whole table can be read without scrolling sideways.
    for (int col = 0; col < frmBatchSend::ColumnCount; ++col) {
        EXPECT_GE(header->sectionSize(col), header->sectionSizeHint(col))
            << "heading " << col << " shown whole";
        EXPECT_LE(header->sectionViewportPosition(col) + header->sectionSize(col), viewport)
            << "column " << col;
    }
    // A maximum of 0 means that the table has nothing to scroll.
    EXPECT_EQ(w.grdDevices->horizontalScrollBar()->maximum(), 0);
    for (const QPushButton *button :
         {w.cmdFileForAll, w.cmdRefresh, w.cmdOpenFolder, w.cmdStart, w.cmdCancel, w.cmdClose}) {
        // A button's own position is relative to its parent, so it is mapped to the window before
        // being compared with the window's area.
        const QRect at(button->mapTo(&w, QPoint(0, 0)), button->size());
        EXPECT_TRUE(w.rect().contains(at)) << button->text().toStdString();
        // A layout under pressure can squeeze a button below the width its text needs; lying
        // inside the window is not enough.
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
    }
}

// Logical sizes: the screen divided by the scaling, a 40-pixel panel likewise.
INSTANTIATE_TEST_SUITE_P(
    Screens, OpeningSize,
    ::testing::Values(ScreenCase{"small100", QRect(0, 0, 1366, 728), QRect(0, 0, 1192, 672), false},
                      ScreenCase{"small150", QRect(0, 0, 910, 485), QRect(0, 0, 910, 485), false},
                      ScreenCase{"small200", QRect(0, 0, 683, 364), QRect(0, 0, 683, 364), false},
                      ScreenCase{"large100", QRect(0, 0, 1920, 1040), QRect(0, 0, 1192, 672), true},
                      ScreenCase{"large150", QRect(0, 0, 1280, 693), QRect(0, 0, 1280, 693), false},
                      ScreenCase{"large200", QRect(0, 0, 960, 520), QRect(0, 0, 960, 520), false},
                      ScreenCase{"large100OwnerRight", QRect(0, 0, 1920, 1040), QRect(1000, 100, 900, 672),
                                 true},
                      ScreenCase{"secondScreen", QRect(1920, 0, 1280, 984), QRect(1920, 0, 600, 500), true}),
    named::CaseName());

} // namespace
