/*
 * Drives the serial port procedures over a pseudo terminal, a simulator process and paths that do
 * not exist, and compares their return values, G_LastError, the message boxes and SYSTEM.LOG. Port
 * state is kept by number outside the tests, so the fixture resets it on both sides of a test and
 * maps port 1 to its pseudo terminal. Tests that move data open the port and then configure it, in
 * that order. A port's handle tells its history: 0 before its first use, -1 after a close or a
 * failed open, and another value while open.
 */
#include "Cp932.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "mdlComm.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The message boxes show this time to the minute. The seconds appear only in the stamp that starts
// a line of SYSTEM.LOG.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));
// Port 2 leads here unless a test maps it elsewhere, so opening it finds no file.
const QString kAbsent = QStringLiteral("/nonexistent/cv7f-test/COM2");

class CommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCommPorts();
        SetLogClock([] { return kNow; });
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // device behind port 1.
        ASSERT_TRUE(pty.isOpen());
        MapPorts({{1, pty.slavePath()}});
    }
    // Runs before the members are destroyed, so a port left open is closed while its pseudo
    // terminal still exists.
    void TearDown() override { ResetCommPorts(); }

    // A failed open returns from this helper only: the failure is recorded, but the calling test
    // goes on.
    void openConfigured()
    {
        ASSERT_EQ(G_CommOpen(1), 0);
        ConfigurePort(1);
    }
    // The text is empty when nothing was logged, which the quiet cases rely on.
    QByteArray sysLog() const { return folder.readBytes(QStringLiteral("SYSTEM.LOG")); }

    TestFolder folder;
    // Collects the message boxes of the procedures. clear() empties the list between two steps of
    // one test.
    ScriptedToolkit kit;
    // The far side of port 1: what a test writes here the port receives, and what the port sends
    // is read here.
    PtyPair pty;
};

// Whether another holder can take the port, which it cannot while this program holds it.
bool freeForOthers(const QString &path)
{
    // The local object closes the port again on return, so asking does not itself keep the port
    // held.
    QSerialPort other(path);
    return other.open(QIODevice::ReadWrite);
}

class PortNumberOutsideTable : public CommTest, public ::testing::WithParamInterface<qint16>
{
};

TEST_P(PortNumberOutsideTable, everyProcedureFailsWithoutTouchingAPort)
{
    const qint16 port = GetParam();
    std::array<quint8, 8> buffer{};
    // Not zero, so that the sum of 0 below shows that the outputs were cleared even though the
    // call failed.
    qint16 cts = 7, dsr = 7, ring = 7, rlsd = 7;

    // The procedures that also clear the last error.
    const std::array<std::function<qint32()>, 4> clearing = {
        [&] { return G_CheckComm(port); },
        [&] { return G_CommOpen(port); },
        [&] { return G_CommClose(port); },
        [&] { return G_SetCommBuf(port, 1024, 1024); },
    };
    // 77 is a marker: it turns to 0 where a procedure clears the last error and stays where a
    // procedure leaves the error alone.
    for (const auto &call : clearing) {
        G_LastError = 77;
        EXPECT_EQ(call(), -1);
        EXPECT_EQ(G_LastError, 0);
    }
    G_LastError = 77;
    EXPECT_EQ(G_SetCommState(port, comm::kLineSettings), -1);
    EXPECT_EQ(G_SetCommTimeouts(port, 100, 100), -1);
    EXPECT_EQ(G_ClearQue(port, 12), -1);
    EXPECT_EQ(G_SendMsgByte(port, "V\r"), -1);
    EXPECT_EQ(G_RcvMsgByte(port, buffer, 8), -1);
    EXPECT_EQ(G_GetCommModemStatus(port, cts, dsr, ring, rlsd), -1);
    EXPECT_EQ(cts + dsr + ring + rlsd, 0);
    EXPECT_EQ(G_GetReceiveLength(port), -1);
    EXPECT_EQ(G_LastError, 77);
    EXPECT_EQ(G_CommHandle(port), -1);

    // A number outside the table is refused with no message and no log line, unlike a number
    // inside it whose device is missing.
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_TRUE(sysLog().isEmpty());
}

// -1 and 10 lie just outside the table, which runs from 0 to 9. The other two are the limits of
// the type.
INSTANTIATE_TEST_SUITE_P(Numbers, PortNumberOutsideTable,
                         ::testing::Values(qint16(-1), qint16(10), qint16(-32768), qint16(32767)));

TEST_F(CommTest, checkCommTellsFreeHeldAndAbsentPortsApartAndLeavesThemAsFound)
{
    // The handle moves from 0 to -1 because the check opens the port and closes it again.
    EXPECT_EQ(G_CommHandle(1), 0);
    EXPECT_EQ(G_CheckComm(1), 0);
    EXPECT_EQ(G_CommHandle(1), -1);
    EXPECT_TRUE(freeForOthers(pty.slavePath()));

    ASSERT_EQ(G_CommOpen(1), 0);
    const qint32 handle = G_CommHandle(1);
    G_LastError = 77;
    // 1 means that this program holds the port itself. The handle compared below must be the same
    // one, so the check may not close and reopen the port.
    EXPECT_EQ(G_CheckComm(1), 1);
    EXPECT_EQ(G_LastError, 0);
    EXPECT_EQ(G_CommHandle(1), handle);
    EXPECT_FALSE(freeForOthers(pty.slavePath()));

    // A path that does not exist and a port with no path at all give the same answer, both without
    // a message.
    EXPECT_EQ(G_CheckComm(2), -1);
    EXPECT_EQ(G_CommHandle(2), -1);
    EXPECT_EQ(G_CheckComm(0), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_TRUE(sysLog().isEmpty());
}

TEST_F(CommTest, aPortHeldElsewhereIsInUse)
{
    // The second holder sits in the same process, yet the port counts as taken because the handle
    // is not the one in the port table.
    QSerialPort other(pty.slavePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));

    // The check only answers, while the open that follows also reports the failure in a box and in
    // the log.
    EXPECT_EQ(G_CheckComm(1), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());

    EXPECT_EQ(G_CommOpen(1), -1);
    EXPECT_EQ(G_CommHandle(1), -1);
    EXPECT_EQ(G_LastError, 5);
    // The entry names the device it tried.
    const QString entry =
        QStringLiteral("5:アクセスは拒否されました。(2026/12/15 09:05)G_CommOpen()のCreateFile(") +
        pty.slavePath() + QStringLiteral(")(0)");
    ASSERT_EQ(kit.boxTexts(), QStringList{entry});
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("CV7F設定"));
    // The log line is the box's text in code page 932, with a stamp ahead of it and CR LF behind.
    EXPECT_EQ(sysLog(), QByteArray("2026/12/15 09:05:07 ") + cp932::encode(entry) + "\r\n");
}

// The simulator's port by its link, by the device the link points at, and by a second link: held
// under one name, the device is in use under every other, and free again once closed.
struct TwoNamesCase
{
    // Names the case in the test's title.
    const char *name;
    bool firstByLink;
    bool secondByLink;
};

class SameDeviceUnderTwoNames : public CommTest, public ::testing::WithParamInterface<TwoNamesCase>
{
};

TEST_P(SameDeviceUnderTwoNames, opensOnceAndTheSecondNameIsInUse)
{
    SimProcess sim;
    ASSERT_TRUE(sim.isReady());
    // Follows the simulator's link to the device file itself.
    const QString device = QFileInfo(sim.linkPath()).canonicalFilePath();
    const QString otherLink = folder.filePath(QStringLiteral("ttyOther"));
    // This link points at the simulator's link and not at the device, so finding the device takes
    // two steps.
    ASSERT_TRUE(QFile::link(sim.linkPath(), otherLink));
    const TwoNamesCase &c = GetParam();
    MapPorts({{1, c.firstByLink ? sim.linkPath() : device}, {2, c.secondByLink ? otherLink : device}});

    ASSERT_EQ(G_CommOpen(1), 0);
    EXPECT_EQ(G_CheckComm(2), -1);
    EXPECT_EQ(G_CommOpen(2), -1);
    EXPECT_EQ(G_LastError, 5);
    // The message gives the path the port is mapped to, not the device it resolves to.
    EXPECT_EQ(kit.boxTexts(), QStringList{QStringLiteral("5:アクセスは拒否されました。(2026/12/15 09:05)"
                                                         "G_CommOpen()のCreateFile(") +
                                          (c.secondByLink ? otherLink : device) + QStringLiteral(")(0)")});

    // Once port 1 lets go, the same second path opens, so the refusal came from the holding and
    // not from the path.
    ASSERT_EQ(G_CommClose(1), 0);
    EXPECT_EQ(G_CommOpen(2), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, SameDeviceUnderTwoNames,
                         ::testing::Values(TwoNamesCase{"linkThenDevice", true, false},
                                           TwoNamesCase{"deviceThenLink", false, true},
                                           TwoNamesCase{"linkThenLink", true, true}),
                         named::CaseName());

TEST_F(CommTest, openingAMissingPortReportsTheFileNotFoundText)
{
    // A port with a device path names it; port 0 has none.
    for (const auto &[port, device] : {std::pair{qint16(2), kAbsent}, std::pair{qint16(0), QString()}}) {
        // Both ports run in one test, so the boxes of the first must go before the second is
        // compared.
        kit.clear();
        EXPECT_EQ(G_CommOpen(port), -1);
        EXPECT_EQ(G_CommHandle(port), -1);
        EXPECT_EQ(G_LastError, 2);
        EXPECT_EQ(
            kit.boxTexts(),
            QStringList{
                QStringLiteral("2:システムは指定されたファイルを見つけることができません。(2026/12/15 09:05)"
                               "G_CommOpen()のCreateFile(") +
                device + QStringLiteral(")(0)")});
    }
}

TEST_F(CommTest, openingAnOpenPortKeepsItsOneHandle)
{
    ASSERT_EQ(G_CommOpen(1), 0);
    const qint32 handle = G_CommHandle(1);
    // 0 and -1 are the values of a port not yet used and of a closed one, so an open port may have
    // neither.
    EXPECT_NE(handle, 0);
    EXPECT_NE(handle, -1);
    G_LastError = 77;
    // 1 tells the caller that the port was already open. It is no failure, so the last error is
    // cleared and no box appears.
    EXPECT_EQ(G_CommOpen(1), 1);
    EXPECT_EQ(G_LastError, 0);
    EXPECT_EQ(G_CommHandle(1), handle);

    EXPECT_EQ(G_CommClose(1), 0);
    EXPECT_EQ(G_CommHandle(1), -1);
    EXPECT_TRUE(freeForOthers(pty.slavePath()));
    ASSERT_EQ(G_CommOpen(1), 0);
    // A reopened port gets a new handle, so a number kept from before the close does not match it.
    EXPECT_NE(G_CommHandle(1), handle);
    EXPECT_TRUE(kit.boxes().isEmpty());
}

struct LineSettingsCase
{
    const char *text;
    // Empty when the text is to be rejected.
    std::optional<comm::LineSettings> expected;
};

class LineSettingsText : public ::testing::TestWithParam<LineSettingsCase>
{
};

TEST_P(LineSettingsText, isTakenApartOrRejected)
{
    EXPECT_EQ(comm::ParseLineSettings(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

using comm::Parity;
using comm::StopBits;
// Blanks and letter case do not matter, and fields missing at the end become n, 8 and 1, so
// "19200" is enough. A field left empty in the middle is rejected, and so are a speed of zero or
// below, a value not on offer and a fifth field.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineSettingsText,
    ::testing::Values(
        LineSettingsCase{"9600,n,8,1", comm::LineSettings{9600, Parity::None, 8, StopBits::One}},
        LineSettingsCase{" 4800 , E , 7 , 2 ", comm::LineSettings{4800, Parity::Even, 7, StopBits::Two}},
        LineSettingsCase{"19200", comm::LineSettings{19200, Parity::None, 8, StopBits::One}},
        LineSettingsCase{"1200,o,5,1.5", comm::LineSettings{1200, Parity::Odd, 5, StopBits::OneAndHalf}},
        LineSettingsCase{"9600,m,8", comm::LineSettings{9600, Parity::Mark, 8, StopBits::One}},
        LineSettingsCase{"", std::nullopt}, LineSettingsCase{"abc", std::nullopt},
        LineSettingsCase{"96O0,n,8,1", std::nullopt}, LineSettingsCase{"0,n,8,1", std::nullopt},
        LineSettingsCase{"-9600,n,8,1", std::nullopt}, LineSettingsCase{"9600,x,8,1", std::nullopt},
        LineSettingsCase{"9600,n,9,1", std::nullopt}, LineSettingsCase{"9600,n,8,3", std::nullopt},
        LineSettingsCase{"9600,n,8,1,x", std::nullopt}, LineSettingsCase{"9600;n;8;1", std::nullopt},
        LineSettingsCase{"9600,,8,1", std::nullopt}));

TEST_F(CommTest, malformedSettingsAreRejectedBeforeThePortIsAsked)
{
    ASSERT_EQ(G_CommOpen(1), 0);
    EXPECT_EQ(G_SetCommState(1, QStringLiteral("9600,n,8,1")), 0);
    EXPECT_TRUE(kit.boxes().isEmpty());

    // -2 stands for a text that cannot be read, against -1 for a port that refuses. The box gives
    // error 87 and names the parsing step.
    EXPECT_EQ(G_SetCommState(1, QStringLiteral("9600,q,8,1")), -2);
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.endsWith(QStringLiteral(")G_SetCommState()のBuildCommDCB(0)")));
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(QStringLiteral("87:")));

    ASSERT_EQ(G_CommClose(1), 0);
    kit.clear();
    // The text is good this time, so the failure comes from the closed port and carries error 6.
    EXPECT_EQ(G_SetCommState(1, QStringLiteral("9600,n,8,1")), -1);
    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral("6:内部ファイル識別子が正しくありません。(2026/12/15 09:05)"
                                         "G_SetCommState()のSetCommState(0)")});
}

struct NotOpenCase
{
    // The procedure and the step in it that the box's text must end with, ahead of the closing
    // (0).
    const char *location;
    std::function<qint32()> call;
};

TEST_F(CommTest, callsOnAPortThatIsNotOpenReportAnInvalidHandle)
{
    std::array<quint8, 4> buffer{};
    qint16 cts = 0, dsr = 0, ring = 0, rlsd = 0;
    // Port 1 is mapped but not opened in this test, so each call gets past the number check and
    // fails at its first use of the handle.
    const std::array<NotOpenCase, 6> cases = {{
        {"G_SetCommBuf()のSetupComm", [] { return G_SetCommBuf(1, 1024, 1024); }},
        {"G_SetCommTimeouts()のSetCommTimeouts", [] { return G_SetCommTimeouts(1, 100, 100); }},
        {"G_ClearQue()のPurgeComm", [] { return G_ClearQue(1, 12); }},
        {"G_RcvMsgByte()のClearCommError2", [&] { return G_RcvMsgByte(1, buffer, 4); }},
        {"G_GetCommModemStatus()のGetCommModemStatus",
         [&] { return G_GetCommModemStatus(1, cts, dsr, ring, rlsd); }},
        {"G_GetReceiveLength()のClearCommError", [] { return G_GetReceiveLength(1); }},
    }};
    for (const NotOpenCase &c : cases) {
        SCOPED_TRACE(c.location);
        kit.clear();
        EXPECT_EQ(c.call(), -1);
        ASSERT_EQ(kit.boxes().size(), 1);
        EXPECT_TRUE(
            kit.boxes()[0].text.startsWith(QStringLiteral("6:内部ファイル識別子が正しくありません。")));
        EXPECT_TRUE(kit.boxes()[0].text.endsWith(QString::fromUtf8(c.location) + QStringLiteral("(0)")));
    }
}

TEST_F(CommTest, sendingToAClosedPortFailsQuietlyButANeverOpenedOneIsReported)
{
    // Before the first open the handle is 0 and the failed call is reported. After a close it is
    // -1 and the send gives up without a box, as the second half shows.
    EXPECT_EQ(G_SendMsgByte(1, "V\r"), -1);
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.endsWith(QStringLiteral("G_SendMsgByte()のClearCommError2(0)")));

    ASSERT_EQ(G_CommOpen(1), 0);
    ASSERT_EQ(G_CommClose(1), 0);
    kit.clear();
    EXPECT_EQ(G_SendMsgByte(1, "V\r"), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(CommTest, closingAClosedPortReportsTheMaskButSucceeds)
{
    ASSERT_EQ(G_CommOpen(1), 0);
    ASSERT_EQ(G_CommClose(1), 0);
    // Closing again still answers 0, although clearing the mask fails and is reported.
    EXPECT_EQ(G_CommClose(1), 0);
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.endsWith(QStringLiteral("G_CommClose()のSetCommMask(0)")));

    kit.clear();
    // Port 3 was never opened, so the second step fails as well: two boxes, and this time -1.
    EXPECT_EQ(G_CommClose(3), -1);
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_TRUE(kit.boxes()[1].text.endsWith(QStringLiteral("G_CommClose()のCloseHandle(G_CommHandle)(0)")));
}

TEST_F(CommTest, bytesSentReachTheLineAsTheyAre)
{
    openConfigured();
    // 7 + 32 = 39 bytes, with a CR and bytes that have the high bit set, which a text conversion
    // or a line not in raw mode could change.
    const QByteArray block = QByteArray("RO0020\r") + QByteArray(32, '\xA5');
    EXPECT_EQ(G_SendMsgByte(1, block), 0);
    EXPECT_EQ(pty.read(block.size()), block);
}

TEST_F(CommTest, aReadReturnsWhatArrivedWithinTheTimeOut)
{
    openConfigured();
    std::array<quint8, 33> buffer{};
    pty.write("0123456789");
    // 32 bytes are asked for and 10 are there, so the read ends at its time-out and returns those
    // 10.
    EXPECT_EQ(G_RcvMsgByte(1, buffer, 32), 10);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer.data()), 10), QByteArray("0123456789"));

    // A time-out with nothing received gives -1 without a box: a silent line is no error to
    // report.
    EXPECT_EQ(G_RcvMsgByte(1, buffer, 32), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(CommTest, aReadTakesNoMoreThanAskedOrThanTheBufferHolds)
{
    openConfigured();
    pty.write("C1F\rV");
    // The read may take only what has arrived, so the count is awaited first. Of the 5 bytes 4 are
    // read and 1 stays.
    ASSERT_TRUE(WaitUntil([] { return G_GetReceiveLength(1) == 5; }));
    std::array<quint8, 33> buffer{};
    EXPECT_EQ(G_RcvMsgByte(1, buffer, 4), 4);
    EXPECT_EQ(G_GetReceiveLength(1), 1);

    pty.write("123");
    // The byte left over and the 3 new ones.
    ASSERT_TRUE(WaitUntil([] { return G_GetReceiveLength(1) == 4; }));
    std::array<quint8, 6> guarded{};
    // The buffer holds 2 although 4 are asked for: 2 are read, the element behind them stays 0,
    // and the other 2 bytes wait in the queue.
    EXPECT_EQ(G_RcvMsgByte(1, std::span(guarded).first(2), 4), 2);
    EXPECT_EQ(guarded[2], 0);
    EXPECT_EQ(G_GetReceiveLength(1), 2);

    EXPECT_EQ(G_ClearQue(1, comm::PURGE_RXCLEAR), 0);
    EXPECT_EQ(G_GetReceiveLength(1), 0);
}

TEST_F(CommTest, closingThePortFromAHandlerEndsAWaitingRead)
{
    openConfigured();
    // Without a read time-out only the close can end this read.
    ASSERT_EQ(G_SetCommTimeouts(1, 0, 0), 0);
    // The timer can fire only because the waiting read lets events through, so the close runs in
    // the middle of G_RcvMsgByte().
    QTimer close;
    close.setSingleShot(true);
    QObject::connect(&close, &QTimer::timeout, [] { G_CommClose(1); });
    close.start(20);
    // A broken read would end here with data instead of hanging the test.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [this] { pty.write("late"); });
    rescue.start(10000);

    std::array<quint8, 32> buffer{};
    // The read must notice that its port has gone and return, not wait on or use the closed port.
    // A close from inside the program is not reported.
    EXPECT_EQ(G_RcvMsgByte(1, buffer, 32), -1);
    EXPECT_EQ(G_CommHandle(1), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(CommTest, aPseudoTerminalLineIsUpUntilItsFarSideHangsUp)
{
    openConfigured();
    // The starting values differ from the expected ones, so each output has to be written by the
    // call.
    qint16 cts = 0, dsr = 0, ring = 7, rlsd = 7;
    EXPECT_EQ(G_GetCommModemStatus(1, cts, dsr, ring, rlsd), 0);
    EXPECT_EQ((std::array<qint16, 4>{cts, dsr, ring, rlsd}), (std::array<qint16, 4>{1, 1, 0, 0}));

    pty.write("OK");
    // The bytes must be in the port's queue before the far side goes away, or the read after the
    // hang-up would not be sure to find them.
    ASSERT_TRUE(WaitUntil([] { return G_GetReceiveLength(1) == 2; }));
    pty.hangUp();
    // Asking still succeeds after the hang-up. The lost line shows in the four values only.
    EXPECT_EQ(G_GetCommModemStatus(1, cts, dsr, ring, rlsd), 0);
    EXPECT_EQ((std::array<qint16, 4>{cts, dsr, ring, rlsd}), (std::array<qint16, 4>{0, 0, 0, 0}));

    // What arrived before the hang-up can still be read; after that the line is quiet.
    std::array<quint8, 32> buffer{};
    EXPECT_EQ(G_GetReceiveLength(1), 2);
    EXPECT_EQ(G_RcvMsgByte(1, buffer, 32), 2);
    EXPECT_EQ(G_GetReceiveLength(1), 0);
    EXPECT_EQ(G_RcvMsgByte(1, buffer, 32), -1);
    // Sending fails without a box, and the port still closes normally afterwards.
    EXPECT_EQ(G_SendMsgByte(1, "V\r"), -1);
    EXPECT_EQ(G_CommClose(1), 0);
    EXPECT_TRUE(kit.boxes().isEmpty());
}

} // namespace
