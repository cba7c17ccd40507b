// The line monitor on the offscreen platform, listening on pseudo-terminals whose far ends the
// tests play as devices reporting their events.
#include "frmLogging.h"
#include "LinkTestSupport.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "mdlComm.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));
// Ends in a blank, so an empty line from the device is recorded as this stamp alone.
const QString kStamp = QStringLiteral("2026/12/15 09:05:07 ");
const QString kInitialText = QStringLiteral("\n　【この画面はメンテナンス専用です】\n\n"
                                            "　通常は操作する必要はありません。\n"
                                            "　「閉じる」ボタンを押してください。\n");

// The title of the monitor in a state: it says first that the window monitors the line, around the
// state's own words.
QString monitorTitle(const QString &state)
{
    return QStringLiteral("回線モニター - ") + state + QStringLiteral(" - CV7");
}

class MonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port handles and the port map are global, so both ends of a test reset them; a port left
        // open would otherwise reach the next test.
        ResetCommPorts();
        SetLogClock([] { return kNow; });
        // The owner is shown first so that a test can see it hidden by the monitor and shown again
        // on closing.
        owner.show();
    }
    void TearDown() override
    {
        // A closed monitor deletes itself, which turns the QPointer null, and deleting null does
        // nothing. A monitor still open goes before the ports are reset, so its timer cannot poll
        // them afterwards.
        delete monitor.data();
        ResetCommPorts();
    }

    frmLogging &openMonitor()
    {
        // Opening the monitor opens the mapped ports at once, so a test calls MapPorts before
        // this.
        monitor = frmLogging::open(&owner);
        return *monitor;
    }

    // Opens the connect menu as the user would, notes each entry's tick and enabling, and
    // closes it again.
    struct EntryState
    {
        bool ticked;
        bool enabled;
        bool operator==(const EntryState &) const = default;
    };
    QList<EntryState> menuEntries()
    {
        // popup() returns at once, where exec() would wait for a choice. The states are read while
        // the menu is up, and index 0 of the result stands for COM1.
        monitor->mnuConnect->popup(QPoint(0, 0));
        QList<EntryState> entries;
        for (int n = 1; n <= 9; ++n)
            entries << EntryState{monitor->mnuCOM(n)->isChecked(), monitor->mnuCOM(n)->isEnabled()};
        monitor->mnuConnect->hide();
        return entries;
    }

    QStringList sysLogLines() const { return textfile::readLines(GetSysLogPath()).value_or(QStringList()); }
    // Compares only the end of the text, which makes it fit for waiting on the newest line; tests
    // compare the full text separately to catch extra lines.
    bool shows(const QString &text) const { return monitor->txtLog->toPlainText().endsWith(text); }

    TestFolder folder;
    ScriptedToolkit kit;
    QWidget owner;
    QPointer<frmLogging> monitor;
};

TEST_F(MonitorTest, locksOntoTheFirstPortThatDeliversDataAndClosesTheOthers)
{
    PtyPair quiet, device;
    MapPorts({{2, quiet.slavePath()}, {4, device.slavePath()}});
    frmLogging &m = openMonitor();

    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("通信ポート監視中")));
    EXPECT_EQ(m.txtLog->toPlainText(), kInitialText);
    EXPECT_EQ(m.Command1->text(), QStringLiteral("ログファイルを開く"));
    EXPECT_EQ(m.cmdClose->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(m.mnuConnect->title(), QStringLiteral("接続(&C)"));
    EXPECT_EQ(m.mnuCOM(7)->text(), QStringLiteral("COM7"));
    EXPECT_NE(G_CommHandle(2), -1);
    EXPECT_NE(G_CommHandle(4), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());

    // The first piece of a line picks the port.
    device.write("!A");
    ASSERT_TRUE(WaitUntil([&] { return m.monitoredPort() == 4; }));
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("COM4オープン中")));
    EXPECT_EQ(G_CommHandle(2), -1);
    // The two bytes have been read from the port, yet the box is unchanged: a piece without its CR
    // is held back until the rest arrives.
    ASSERT_TRUE(WaitUntil([&] { return G_GetReceiveLength(4) == 0; }));
    EXPECT_EQ(m.txtLog->toPlainText(), kInitialText);

    // A port left behind is not listened to any more.
    quiet.write("!E2\r");
    // Completes the held piece to !A7. Had COM2 still been heard, its !E2 line, written first,
    // would spoil the exact comparison below.
    device.write("7\r");
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!A7 通話中ON\n")); }));
    EXPECT_EQ(m.txtLog->toPlainText(), kInitialText + QStringLiteral("!A7 通話中ON\n"));
    EXPECT_EQ(m.logText(), QString(kInitialText).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) +
                               QStringLiteral("!A7 通話中ON\r\n"));
    EXPECT_EQ(sysLogLines(), QStringList{kStamp + QStringLiteral("!A7 通話中ON")});
    EXPECT_EQ(G_CommHandle(2), -1);
}

TEST_F(MonitorTest, showsEveryLineWithItsDescriptionAndRecordsItInTheSystemLog)
{
    PtyPair device;
    MapPorts({{6, device.slavePath()}});
    frmLogging &m = openMonitor();
    // Five lines in one write. !A70 must not be taken for !A7 and stays without a description, the
    // lone CR gives an empty line, and !9B is shown with an asterisk.
    device.write("!E2\r!E7\r!A70\r\r!9B\r");
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!9B *\n")); }));

    EXPECT_EQ(m.txtLog->toPlainText(),
              kInitialText + QStringLiteral("!E2 料金通知\n!E7 理由値RT\n!A70\n\n!9B *\n"));
    EXPECT_EQ(sysLogLines(),
              (QStringList{kStamp + QStringLiteral("!E2 料金通知"), kStamp + QStringLiteral("!E7 理由値RT"),
                           kStamp + QStringLiteral("!A70"), kStamp, kStamp + QStringLiteral("!9B *")}));
}

TEST_F(MonitorTest, keepsTheBoxShortAndScrolledToItsLastLine)
{
    PtyPair device;
    MapPorts({{1, device.slavePath()}});
    frmLogging &m = openMonitor();
    // 64 characters a line with its CR LF; the 8192 characters kept are the last 128 lines.
    auto line = [](int i) { return QStringLiteral("L%1").arg(i, 61, 10, QLatin1Char('0')); };
    const qsizetype initial = m.logText().size();
    // Rounds up to the first line that brings the text to 16384 characters. The initial text has
    // 63 with its CR LFs, so 255 lines give 63 + 16320 = 16383, one short, and the 256th triggers
    // the cut.
    const int lines = static_cast<int>((16384 - initial + 63) / 64);

    for (int i = 1; i <= lines; ++i) {
        device.write(line(i).toLatin1() + '\r');
        // A few lines at a time, so that the pseudo-terminal never has to hold much.
        if (i % 8 == 0 || i == lines) {
            ASSERT_TRUE(WaitUntil([&] { return shows(line(i) + QLatin1Char('\n')); })) << i;
        }
    }

    QString expected;
    // With 256 lines sent, the kept ones are 129 to 256. The cut falls exactly between two lines
    // because 8192 is a multiple of 64.
    for (int i = lines - 127; i <= lines; ++i)
        expected += line(i) + QLatin1Char('\n');
    EXPECT_EQ(m.txtLog->toPlainText(), expected);
    // The limit counts the CR LF text of logText(); the box itself holds one character fewer per
    // line.
    EXPECT_EQ(m.logText().size(), 8192);
    const QScrollBar *bar = m.txtLog->verticalScrollBar();
    // Without a scroll range the value and the maximum would both be 0, and the next check would
    // pass without any scrolling.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Below the cap again, lines are simply added.
    device.write("!A6\r");
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!A6 通話中OFF\n")); }));
    EXPECT_EQ(m.txtLog->toPlainText(), expected + QStringLiteral("!A6 通話中OFF\n"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(MonitorTest, theConnectMenuTicksTheMonitoredPortAndOffersTheUsablePorts)
{
    PtyPair first, device, busy;
    MapPorts({{2, first.slavePath()}, {4, device.slavePath()}, {6, busy.slavePath()}});
    QSerialPort other(busy.slavePath());
    // Holds COM6 open from outside the monitor; QSerialPort opens a port exclusively, so the
    // monitor's own attempt fails.
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    frmLogging &m = openMonitor();
    // COM6 was in use elsewhere; opening it was reported.
    kit.clear();

    const EntryState off{false, false}, usable{false, true}, ticked{true, true};
    // Listening on COM2 and COM4; none chosen yet.
    EXPECT_EQ(menuEntries(), (QList<EntryState>{off, usable, off, usable, off, off, off, off, off}));

    // Any byte picks the port; it need not belong to a known event. COM2 is closed by this but
    // stays on offer in the menu.
    device.write("x");
    ASSERT_TRUE(WaitUntil([&] { return m.monitoredPort() == 4; }));
    EXPECT_EQ(menuEntries(), (QList<EntryState>{off, usable, off, ticked, off, off, off, off, off}));

    // Choosing an entry takes effect within trigger(), so the checks that follow need no waiting.
    m.mnuCOM(2)->trigger();
    EXPECT_EQ(m.monitoredPort(), 2);
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("COM2オープン中")));
    EXPECT_EQ(G_CommHandle(4), -1);
    EXPECT_EQ(menuEntries(), (QList<EntryState>{off, ticked, off, usable, off, off, off, off, off}));

    // The same entry again closes the port and opens it anew.
    const qint32 handle = G_CommHandle(2);
    m.mnuCOM(2)->trigger();
    EXPECT_EQ(m.monitoredPort(), 2);
    EXPECT_NE(G_CommHandle(2), -1);
    // A changed handle is the proof of reopening; the port number and the caption would look the
    // same had nothing happened.
    EXPECT_NE(G_CommHandle(2), handle);

    first.write("!A5\r");
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!A5 着信\n")); }));
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(MonitorTest, aPortThatFailsBeforeOneIsChosenIsLetGoAfterOneReport)
{
    // Created before the ports are mapped and opened, so that the mem/ paths lead to devices in
    // memory whose failures the test can set off.
    comm::MemorySerialBackend ports;
    MapPorts({{2, QStringLiteral("mem/COM2")}, {4, QStringLiteral("mem/COM4")}});
    comm::MemoryDevice &pulled = ports.device(QStringLiteral("mem/COM2"));
    comm::MemoryDevice &device = ports.device(QStringLiteral("mem/COM4"));
    frmLogging &m = openMonitor();
    ASSERT_TRUE(pulled.isOpen());

    // The adapter of COM2 is pulled out; the monitor goes on ticking every millisecond.
    pulled.failQueries(31);
    // The failure surfaces when a timer tick asks the port for its receive length, so the closing
    // has to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return !pulled.isOpen(); }));
    // Fifty of the monitor's own ticks later, the port has still been reported once.
    int ticks = 0;
    // Counts the monitor's own ticks instead of elapsed time, so a slow machine still gives a
    // repeated report fifty chances to appear.
    QObject::connect(m.Timer1, &QTimer::timeout, &m, [&ticks] { ++ticks; });
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 50; }, 10000));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.contains(QStringLiteral("G_GetReceiveLength()のClearCommError")));
    EXPECT_EQ(G_CommHandle(2), -1);
    // Losing one port while none is chosen does not end the search: the caption stays and COM4 can
    // still be picked below.
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("通信ポート監視中")));

    device.deliver("!A7\r");
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!A7 通話中ON\n")); }));
    EXPECT_EQ(m.monitoredPort(), 4);
    EXPECT_EQ(kit.boxes().size(), 1);
}

TEST_F(MonitorTest, aDeviceThatGoesAwayIsWaitedForAndTakenUpAgain)
{
    SimProcess sim;
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    frmLogging &m = openMonitor();
    // The simulator answers a command with a text that begins with OK, so a refused command fails
    // here and not later as a puzzling timeout.
    ASSERT_TRUE(sim.command(QStringLiteral("event !A7")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!A7 通話中ON\n")); }));
    ASSERT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("COM3オープン中")));

    // Switched off: the port is let go and the caption says so; the 1 ms poll rests meanwhile.
    ASSERT_TRUE(sim.command(QStringLiteral("off")).startsWith(QLatin1String("OK")));
    // Unlike a failure before a port is chosen, the loss of the monitored port is remembered in
    // lostPort(), which tells the monitor what to wait for.
    ASSERT_TRUE(WaitUntil([&] { return m.lostPort() == 3; }));
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("ポートは閉じています")));
    EXPECT_EQ(G_CommHandle(3), -1);
    EXPECT_FALSE(m.Timer1->isActive());
    EXPECT_EQ(sysLogLines().last(),
              kStamp + QStringLiteral("COM3の接続が切れました。本体が再び接続されるのを待っています。"));

    // Switched on again: the monitor takes the port up by itself and shows the events again.
    ASSERT_TRUE(sim.command(QStringLiteral("on")).startsWith(QLatin1String("OK")));
    // No menu entry is triggered in between; the monitor must find the port again although Timer1
    // was stopped.
    ASSERT_TRUE(WaitUntil([&] { return m.monitoredPort() == 3; }));
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("COM3オープン中")));
    ASSERT_TRUE(sim.command(QStringLiteral("event !E2")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!E2 料金通知\n")); }));
    const QStringList logged = sysLogLines();
    // One loss and one return make exactly one record each, however often the monitor looked for
    // the port while waiting. No message box may interrupt the wait either.
    EXPECT_EQ(logged.filter(QStringLiteral("接続が切れました")).size(), 1);
    EXPECT_EQ(logged.filter(QStringLiteral("COM3の接続が戻りました。")).size(), 1);
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MonitorTest, withoutAnyPortItSaysSoAndTheMenuStillWorks)
{
    MapPorts({});
    frmLogging &m = openMonitor();
    // Asserted, not expected, because the next lines index the first box and an empty list must
    // end the test here.
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, QStringLiteral("ポートは全て使用中、もしくは使用できません\r\n"));
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("ポートのオープンエラー"));
    EXPECT_EQ(kit.boxes()[0].icon, MsgIcon::Information);
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("ポートは閉じています")));
    EXPECT_TRUE(m.isVisible());

    PtyPair device;
    // The map changes while the monitor is open, and the menu entry must use the new one rather
    // than what was found at opening.
    MapPorts({{3, device.slavePath()}});
    m.mnuCOM(3)->trigger();
    EXPECT_EQ(m.windowTitle(), monitorTitle(QStringLiteral("COM3オープン中")));
    device.write("!E0\r");
    EXPECT_TRUE(WaitUntil([&] { return shows(QStringLiteral("!E0 発信者番号通知\n")); }));
}

// Runs the same test in both phases: false closes while every port is still being listened to,
// true after the monitor has settled on COM8.
class Closing : public MonitorTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Closing, releasesEveryPortAndShowsTheOwnerAgain)
{
    const bool lockedOn = GetParam();
    PtyPair first, second;
    MapPorts({{2, first.slavePath()}, {8, second.slavePath()}});
    frmLogging &m = openMonitor();
    if (lockedOn) {
        // The line has no CR, so the monitor is closed with an unfinished piece still pending.
        second.write("!A7");
        ASSERT_TRUE(WaitUntil([&] { return m.monitoredPort() == 8; }));
    }

    m.cmdClose->click();
    EXPECT_TRUE(owner.isVisible());
    EXPECT_FALSE(m.isVisible());
    for (const QString &path : {first.slavePath(), second.slavePath()}) {
        // Opening the device independently shows that it was really released; a handle of -1 alone
        // would only show the bookkeeping. The probe closes at the end of each pass, before the
        // next path is tried.
        QSerialPort probe(path);
        EXPECT_TRUE(probe.open(QIODevice::ReadWrite)) << path.toStdString();
    }
    EXPECT_EQ(G_CommHandle(2), -1);
    EXPECT_EQ(G_CommHandle(8), -1);
    // The closed window is deleted through a deferred event, which no event loop delivers here, so
    // it is sent by hand. From then on the reference m must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(monitor.isNull());
}

INSTANTIATE_TEST_SUITE_P(Phases, Closing, ::testing::Values(false, true));

TEST_F(MonitorTest, escapeClosesTheMonitorAsItsCloseButtonDoes)
{
    PtyPair line;
    MapPorts({{2, line.slavePath()}});
    frmLogging &m = openMonitor();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    // The key goes to the text box, which has to let Escape through to the window instead of
    // swallowing it.
    QTest::keyClick(m.txtLog, Qt::Key_Escape);
    EXPECT_FALSE(m.isVisible());
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(G_CommHandle(2), -1);
}

TEST_F(MonitorTest, theLogButtonHandsTheSystemLogToTheDesktop)
{
    MapPorts({});
    frmLogging &m = openMonitor();
    // Opening without ports has already raised a box; it is dropped so that the count below covers
    // the button alone.
    kit.clear();

    m.Command1->click();
    EXPECT_TRUE(kit.openedFiles().isEmpty());
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, QStringLiteral("ログファイルはまだありません。\r\n") + GetSysLogPath());

    // Writing one message creates the log file, so the same button now hands its path over instead
    // of reporting that there is none.
    WriteSysLogMsg(QStringLiteral("!A7 通話中ON"));
    kit.clear();
    m.Command1->click();
    EXPECT_EQ(kit.openedFiles(), QStringList{GetSysLogPath()});
    EXPECT_TRUE(kit.boxes().isEmpty());
}

} // namespace
