// The port assignment window on the offscreen platform, with device lists made in the test: what
// it offers, what OK stores and cancel does not, and the refresh. The port dialog's hints and its
// button to the window.
#include "PortAssignmentDialog.h"

#include "LinkTestSupport.h"
#include "MadeUpAdapters.h"
#include "NamedCase.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "ScriptedToolkit.h"
#include "TestFolder.h"
#include "frmSelCommPort.h"
#include "mdlComm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// No test plugs this device in, so a port assigned to it shows how the window treats an absent
// adapter.
const QString kGoneById = QStringLiteral("/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");

// Makes the devices present: listed, and there to be opened by either name.
void plugIn(comm::MemorySerialBackend &backend, const QList<comm::SerialDeviceInfo> &devices)
{
    for (const comm::SerialDeviceInfo &device : devices) {
        // Appending lets a test call this again later to add a device while a dialog already
        // exists.
        backend.deviceList.append(device);
        backend.device(device.path);
        backend.device(device.stablePath);
    }
}

// Looks the entry up by its stored device name, not its visible label. Setting the index emits the
// combo box's change signal, so the dialog reacts as it would to a user's choice. False means the
// device is not offered and the selection is unchanged.
bool choose(QComboBox *list, const QString &name)
{
    const int index = list->findData(name);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// Gives each test its own folder, scripted dialogs and in-memory devices. The dialog is declared
// last and is therefore destroyed first, while the objects it was opened over still exist.
class AssignmentWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port state outlives a single test, so it is reset on both sides of each one. COM1 is
        // then the stored port, which matters when a lone adapter is given to a port.
        ResetCommPorts();
        SetComPort(1);
    }
    void TearDown() override { ResetCommPorts(); }

    // Call this after the devices, stored map and port number are in place, since the window reads
    // them when it opens. The fixture keeps ownership, so the result can still be read after OK
    // has closed the window.
    PortAssignmentDialog &open()
    {
        dialog = std::make_unique<PortAssignmentDialog>();
        dialog->show();
        return *dialog;
    }

    TestFolder folder;
    ScriptedToolkit kit;
    comm::MemorySerialBackend backend;
    std::unique_ptr<PortAssignmentDialog> dialog;
};

TEST_F(AssignmentWindow, listsTheDevicesAndOkStoresTheChosenByStableName)
{
    plugIn(backend, {ftdi(), cdc()});
    PortAssignmentDialog &d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ﾎﾟｰﾄ割当"));
    for (int n = 1; n <= 9; ++n) {
        QComboBox *list = d.cmbDevice(n);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), QStringLiteral("cmbDevice%1").arg(n));
        // The four entries are the default, the two adapters and the entry for another path. The
        // default of port n is /dev/ttyUSB(n-1), hence ttyUSB2 for COM3 below.
        EXPECT_EQ(list->count(), 4) << n;
        EXPECT_EQ(list->itemText(3), QStringLiteral("その他...")) << n;
        EXPECT_EQ(list->currentIndex(), 0) << "two adapters: every port keeps its default";
    }
    EXPECT_EQ(d.cmbDevice(3)->itemText(0), QStringLiteral("既定（/dev/ttyUSB2）"));
    EXPECT_EQ(d.cmbDevice(3)->itemText(1),
              QStringLiteral("/dev/ttyUSB0  FT232R USB UART, FTDI, S/N A10K3, 0403:6001"));

    ASSERT_TRUE(choose(d.cmbDevice(3), kCdcById));
    ASSERT_TRUE(choose(d.cmbDevice(2), kFtdiById));
    // The FTDI adapter is /dev/ttyUSB0, the default of COM1, which now has no device.
    EXPECT_EQ(d.cmbDevice(1)->currentText(), QStringLiteral("なし（/dev/ttyUSB0 は他のポートに割当済み）"));
    // One device, one port: choosing it for COM4 takes it from COM2.
    ASSERT_TRUE(choose(d.cmbDevice(4), kFtdiById));
    EXPECT_EQ(d.cmbDevice(2)->currentIndex(), 0);

    d.cmdOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Ports left on their default are not written. COM1 is missing from the map too, yet its path
    // is empty below, because its default ttyUSB0 is the adapter that COM4 now holds under its
    // stable name.
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{3, kCdcById}, {4, kFtdiById}}));
    EXPECT_EQ(CommDevicePath(4), kFtdiById);
    EXPECT_EQ(CommDevicePath(1), QString());
    EXPECT_EQ(CommDevicePath(2), QStringLiteral("/dev/ttyUSB1"));
}

// "その他..." takes a device the system's list does not hold (the simulator's pseudo-terminal) by
// its path, from a file dialog opened at /dev.
TEST_F(AssignmentWindow, otherTakesADeviceByItsPath)
{
    plugIn(backend, {ftdi(), cdc()});
    const QString pty = QStringLiteral("/dev/pts/7");
    // Creates the device without adding it to the device list, so it can be opened but is not
    // offered.
    backend.device(pty);
    PortAssignmentDialog &d = open();
    QComboBox *list = d.cmbDevice(2);
    // The answer has to be queued first: selecting the last entry opens the file dialog at once,
    // inside setCurrentIndex.
    kit.answerNextFile(pty);
    list->setCurrentIndex(list->count() - 1);

    ASSERT_EQ(kit.fileRequests().size(), 1);
    EXPECT_EQ(kit.fileRequests()[0].folder, QStringLiteral("/dev"));
    EXPECT_FALSE(kit.fileRequests()[0].save);
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_EQ(list->currentData().toString(), pty);
    EXPECT_EQ(list->currentText(), pty);
    EXPECT_EQ(list->itemText(list->count() - 1), QStringLiteral("その他...")) << "still there for another";

    d.cmdOk->click();
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{2, pty}}));
    EXPECT_EQ(CommDevicePath(2), pty);
}

struct OtherRefusedCase
{
    // Printed as the case name in the test output.
    const char *name;
    // No value stands for a cancelled file dialog.
    std::optional<QString> answer;
    // Holds the first line of the message; the test appends the second line, which names the port.
    QString box; // "" for none
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class OtherRefused : public AssignmentWindow, public ::testing::WithParamInterface<OtherRefusedCase>
{
};

TEST_P(OtherRefused, leavesThePortOnItsDevice)
{
    plugIn(backend, {ftdi(), cdc()});
    // Starts the port on a real device, so that a refusal has an earlier choice to return to, not
    // just the default.
    prefs::setPortMap(GetPrefsPath(), {{2, kCdcById}});
    PortAssignmentDialog &d = open();
    QComboBox *list = d.cmbDevice(2);
    kit.answerNextFile(GetParam().answer);
    list->setCurrentIndex(list->count() - 1);

    if (GetParam().box.isEmpty())
        EXPECT_TRUE(kit.boxes().isEmpty());
    else
        EXPECT_EQ(kit.boxTexts(),
                  QStringList{GetParam().box + QStringLiteral("\r\nCOM２ には別の機器を選んで下さい。")});
    // The list must not stay on the entry that opened the file dialog: it goes back to the earlier
    // device, and OK then stores the same map as before.
    EXPECT_EQ(list->currentData().toString(), kCdcById);
    d.cmdOk->click();
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{2, kCdcById}}));
}

// The path with a line break is not plugged in either, yet it gets the control character message,
// not the one for a missing device. The message shows the break as a visible \n, so it stays on
// one line.
INSTANTIATE_TEST_SUITE_P(
    Answers, OtherRefused,
    ::testing::Values(
        OtherRefusedCase{"cancelled", std::nullopt, QString()},
        OtherRefusedCase{"missing", QStringLiteral("/dev/ttyUSB7"),
                         QStringLiteral("/dev/ttyUSB7 には機器がありません。")},
        OtherRefusedCase{
            "controlCharacter", QStringLiteral("/dev/tty\nS0"),
            QStringLiteral(
                "/dev/tty\\nS0 には改行などの制御文字が含まれているため、ポートに割り当てられません。")}),
    named::CaseName());

TEST_F(AssignmentWindow, cancelStoresNothing)
{
    plugIn(backend, {ftdi(), cdc()});
    prefs::setPortMap(GetPrefsPath(), {{2, kGoneById}});
    // Comparing the raw bytes also catches a rewrite that would leave the port map equal but
    // change something else in the file.
    const QByteArray before = folder.readBytes(ProgramBaseName() + QStringLiteral(".CFG"));
    PortAssignmentDialog &d = open();
    ASSERT_TRUE(choose(d.cmbDevice(2), kCdcById));
    ASSERT_TRUE(choose(d.cmbDevice(5), kFtdiById));

    d.cmdCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(folder.readBytes(ProgramBaseName() + QStringLiteral(".CFG")), before);
}

TEST_F(AssignmentWindow, noneGivesThePortBackToItsDefault)
{
    plugIn(backend, {ftdi(), cdc()});
    prefs::setPortMap(GetPrefsPath(), {{2, kCdcById}, {6, kFtdiById}});
    PortAssignmentDialog &d = open();
    EXPECT_EQ(d.cmbDevice(2)->currentData().toString(), kCdcById);
    // Index 0 is the default entry. OK then removes COM2 from the map instead of storing an empty
    // name, and COM6 keeps its device.
    d.cmbDevice(2)->setCurrentIndex(0);
    d.cmdOk->click();
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{6, kFtdiById}}));
    EXPECT_EQ(CommDevicePath(2), QStringLiteral("/dev/ttyUSB1"));
}

TEST_F(AssignmentWindow, anUnpluggedDeviceKeepsItsPort)
{
    // One adapter is present and COM1 is the stored port, but a map already exists: the result
    // holds just COM3, so the lone adapter was not added to COM1.
    plugIn(backend, {cdc()});
    prefs::setPortMap(GetPrefsPath(), {{3, kGoneById}});
    PortAssignmentDialog &d = open();
    EXPECT_EQ(d.cmbDevice(3)->currentText(), kGoneById + QStringLiteral("（接続されていません）"));
    d.cmdOk->click();
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{3, kGoneById}}));
}

TEST_F(AssignmentWindow, theOnlyAdapterIsShownOnTheStoredPortAndStoredByOk)
{
    plugIn(backend, {cdc()});
    // Replaces the COM1 set by the fixture. With no map stored, the single adapter appears on this
    // port without being chosen, and OK turns that suggestion into a stored assignment.
    SetComPort(2);
    PortAssignmentDialog &d = open();
    EXPECT_EQ(d.cmbDevice(2)->currentData().toString(), kCdcById);
    d.cmdOk->click();
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{2, kCdcById}}));
}

// On the system's own devices: a file standing for a port keeps it, and the list says it is none.
TEST(AssignmentWindowOnThisSystem, aPathThatIsNoSerialDeviceSaysSo)
{
    // No in-memory backend is created here, so the path is checked against the real file system,
    // where it is an ordinary file.
    TestFolder folder;
    ScriptedToolkit kit;
    folder.writeBytes(QStringLiteral("ttyFake"), "x");
    const QString fake = folder.filePath(QStringLiteral("ttyFake"));
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, fake}}));
    PortAssignmentDialog d;
    d.show();
    EXPECT_EQ(d.cmbDevice(3)->currentText(),
              fake + QStringLiteral("（シリアル機器ではありません：通常のファイル）"));
    EXPECT_EQ(d.cmbDevice(3)->currentData().toString(), fake);
}

// A name the preferences file would store as another one ("?" for the character) is refused with
// a message, and the window stays open for another choice.
TEST_F(AssignmentWindow, aDeviceWhoseNameTheFileCannotHoldIsNotStored)
{
    comm::SerialDeviceInfo odd = cdc();
    // Shift JIS has no é, so this name could not be read back unchanged from the preferences file.
    odd.stablePath = QStringLiteral("/dev/serial/by-id/usb-Café_CDC-if00");
    plugIn(backend, {ftdi(), odd});
    PortAssignmentDialog &d = open();
    ASSERT_TRUE(choose(d.cmbDevice(3), odd.stablePath));

    d.cmdOk->click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text,
              odd.stablePath +
                  QStringLiteral(" にはシフトJISで表せない文字が含まれているため、ポートに割り当てられ"
                                 "ません。シフトJISで表せる名前のシンボリックリンクを作り、その名前を"
                                 "指定して下さい。\r\nCOM３ には別の機器を選んで下さい。"));
    // No value means that no map was ever stored, which differs from an empty map: the refused OK
    // wrote nothing.
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), std::nullopt);

    ASSERT_TRUE(choose(d.cmbDevice(3), kFtdiById));
    d.cmdOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{3, kFtdiById}}));
}

TEST_F(AssignmentWindow, showingAndRefreshingPickUpDevicesPluggedInMeanwhile)
{
    plugIn(backend, {ftdi()});
    // Built by hand instead of through open(), so that the second adapter can arrive between
    // construction and show().
    dialog = std::make_unique<PortAssignmentDialog>();
    plugIn(backend, {cdc()});
    dialog->show();
    EXPECT_GE(dialog->cmbDevice(1)->findData(kCdcById), 0) << "read again when shown";

    ASSERT_TRUE(choose(dialog->cmbDevice(5), kCdcById));
    // Has no stable name, so it is offered and stored under its plain path.
    const comm::SerialDeviceInfo third{QStringLiteral("/dev/ttyUSB1"),
                                       QString(),
                                       QStringLiteral("USB-Serial Controller"),
                                       QStringLiteral("Prolific"),
                                       QString(),
                                       0x067b,
                                       0x2303};
    plugIn(backend, {third});
    // The open window does not follow new devices by itself; the entry appears after the refresh
    // button is clicked.
    EXPECT_LT(dialog->cmbDevice(7)->findData(third.path), 0);
    dialog->cmdRefresh->click();
    EXPECT_GE(dialog->cmbDevice(7)->findData(third.path), 0);
    EXPECT_EQ(dialog->cmbDevice(5)->currentData().toString(), kCdcById) << "the choices stay";
    ASSERT_TRUE(choose(dialog->cmbDevice(7), third.path));
    dialog->cmdOk->click();
    // The single adapter of the start stays COM1's, as it was when the window opened.
    EXPECT_EQ(prefs::portMap(GetPrefsPath()),
              (QMap<int, QString>{{1, kFtdiById}, {5, kCdcById}, {7, third.path}}));
}

// The port dialog over the same devices: its hints and its way into the assignment window.
class PortDialogHints : public AssignmentWindow
{
protected:
    frmSelCommPort &openPortDialog()
    {
        portDialog = std::make_unique<frmSelCommPort>();
        portDialog->show();
        return *portDialog;
    }

    // Belongs to the derived class, so it is destroyed before the backend and the other fixture
    // members.
    std::unique_ptr<frmSelCommPort> portDialog;
};

TEST_F(PortDialogHints, nameTheAssignedDeviceAndWhatStopsAForbiddenOne)
{
    plugIn(backend, {ftdi(), cdc()});
    // The device stays listed and assigned but refuses to open, naming dialout as the group. COM3
    // is therefore greyed, and its hint gains a second line about permission.
    backend.device(kCdcById).denyAccess(QStringLiteral("dialout"));
    prefs::setPortMap(GetPrefsPath(), {{2, kFtdiById}, {3, kCdcById}});
    // With detection off the surrounding frame is enabled, so isEnabled() below reflects the
    // single port.
    SetComAuto(false);
    frmSelCommPort &d = openPortDialog();

    EXPECT_TRUE(d.optCommNumber(2)->isEnabled());
    EXPECT_EQ(d.optCommNumber(2)->toolTip(),
              QStringLiteral("COM2: ") + kFtdiById +
                  QStringLiteral("（FT232R USB UART, FTDI, S/N A10K3, 0403:6001）"));
    EXPECT_FALSE(d.optCommNumber(3)->isEnabled());
    EXPECT_EQ(d.optCommNumber(3)->toolTip(),
              QStringLiteral("COM3: ") + kCdcById + QStringLiteral("（Corvane CDC, 2e8a:000a）\r\n") +
                  ports::permissionLine({kCdcById}, QStringLiteral("dialout"), ports::currentUser()));
    // COM1 has no device because its default ttyUSB0 is the adapter assigned to COM2. COM4 still
    // names its default path, although nothing is plugged in there.
    EXPECT_EQ(d.optCommNumber(1)->toolTip(), QStringLiteral("COM1: なし"));
    EXPECT_EQ(d.optCommNumber(4)->toolTip(), QStringLiteral("COM4: /dev/ttyUSB3"));
}

TEST_F(PortDialogHints, afterOkInTheAssignmentWindowThePortsAreTestedAgain)
{
    plugIn(backend, {ftdi(), cdc()});
    SetComAuto(true);
    frmSelCommPort &d = openPortDialog();
    // Detection disables the whole frame, which would make isEnabled() false for each port in it.
    // Asking relative to the frame shows the port's own state.
    EXPECT_FALSE(d.optCommNumber(4)->isEnabledTo(d.Frame1));
    // The window is reachable while detection is on: it is not part of the disabled frame.
    EXPECT_TRUE(d.cmdPortAssign->isEnabled());
    EXPECT_EQ(d.cmdPortAssign->text(), QStringLiteral("ﾎﾟｰﾄ割当(&A)..."));
    EXPECT_FALSE(d.Frame1->isAncestorOf(d.cmdPortAssign));

    // An ASSERT inside the lambda leaves just the lambda, so this flag tells the test whether the
    // window was really found.
    bool shown = false;
    // Has to be queued before the click, which does not return until the modal window closes. The
    // timer fires in that window's own event loop and operates it from there.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<PortAssignmentDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shown = true;
        ASSERT_TRUE(choose(window->cmbDevice(4), kCdcById));
        window->cmdOk->click();
    });
    d.cmdPortAssign->click();
    ASSERT_TRUE(shown);

    // COM4 was disabled before the click; with a device assigned it passes the new test and can be
    // chosen, without the port dialog being reopened.
    EXPECT_EQ(d.tag(4), QStringLiteral("1"));
    EXPECT_TRUE(d.optCommNumber(4)->isEnabledTo(d.Frame1));
    // Detection is still ticked: the newly free port is greyed like the others.
    EXPECT_EQ(d.optCommNumber(4)->palette().color(QPalette::Active, QPalette::WindowText),
              QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    EXPECT_EQ(d.optCommNumber(4)->toolTip(),
              QStringLiteral("COM4: ") + kCdcById + QStringLiteral("（Corvane CDC, 2e8a:000a）"));
}

TEST_F(PortDialogHints, cancelInTheAssignmentWindowChangesNothing)
{
    plugIn(backend, {ftdi(), cdc()});
    frmSelCommPort &d = openPortDialog();
    // Taken before the window opens, to compare with the hint after cancelling.
    const QString hint = d.optCommNumber(4)->toolTip();
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<PortAssignmentDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(choose(window->cmbDevice(4), kCdcById));
        window->cmdCancel->click();
    });
    d.cmdPortAssign->click();
    // COM4 would be enabled had the discarded choice reached the port test.
    EXPECT_FALSE(d.optCommNumber(4)->isEnabledTo(d.Frame1));
    EXPECT_EQ(d.optCommNumber(4)->toolTip(), hint);
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), std::nullopt);
}

} // namespace
