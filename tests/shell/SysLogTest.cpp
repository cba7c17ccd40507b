/*
 * Checks what the error log writes, byte for byte, and what the user is shown beside it. A fixed
 * clock makes the time stamps predictable, a temporary folder receives SYSTEM.LOG and a scripted
 * toolkit collects the message boxes. ReportError both logs and shows a box, while LogError and
 * WriteSysLogMsg only log as long as the file can be written. The flood test puts its own moving
 * clock in place of the fixed one.
 */
#include "SysLog.h"
#include "Cp932.h"
#include "Globals.h"
#include "ScriptedToolkit.h"
#include "TestFolder.h"
#include "VbError.h"
#include "Win32Errors.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Hour, minute and second have one digit each, so a missing leading zero in a stamp would show.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));

class SysLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogClock([] { return kNow; });
    }

    QByteArray log() const { return folder.readBytes(QStringLiteral("SYSTEM.LOG")); }

    TestFolder folder;
    ScriptedToolkit kit;
};

TEST_F(SysLogTest, reportWritesOneLineAndShowsTheSameText)
{
    ReportError(vberr::StringList, QStringLiteral("Index Error"), QStringLiteral("frmCV7."), 0);

    // The entry carries its own time to the minute; the log puts a second stamp with seconds
    // before it, and the box shows the entry without that.
    const QString entry = QStringLiteral("-2147221503:Index Error(2026/12/15 09:05)frmCV7.(0)");
    EXPECT_EQ(log(), QByteArray("2026/12/15 09:05:07 ") + entry.toLatin1() + "\r\n");
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, entry);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("CV7F設定"));
    EXPECT_EQ(kit.boxes()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(kit.boxes()[0].buttons, MsgButtons::Ok);
}

TEST_F(SysLogTest, logErrorWritesInCodePage932AndShowsNothing)
{
    LogError(5, QStringLiteral("アクセスは拒否されました。"), QStringLiteral("G_CommOpen()のCreateFile()"),
             0);
    // The last literal is split before CreateFile because C is a hex digit: unsplit, the escape
    // before it would take the C in as well.
    const QByteArray expected = QByteArray("2026/12/15 09:05:07 5:") +
                                QByteArray("\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xCD\x8B\x91\x94\xDB\x82\xB3"
                                           "\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42") +
                                "(2026/12/15 09:05)G_CommOpen()\x82\xCC"
                                "CreateFile()(0)\r\n";
    EXPECT_EQ(log(), expected);
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(SysLogTest, entriesKeepTheirOrderWithinOneSecond)
{
    // The clock stands still, so both stamps are equal and only the position in the file keeps the
    // order.
    WriteSysLogMsg(QStringLiteral("first"));
    WriteSysLogMsg(QStringLiteral("second"));
    EXPECT_EQ(log(), QByteArray("2026/12/15 09:05:07 first\r\n2026/12/15 09:05:07 second\r\n"));
}

TEST_F(SysLogTest, anUnwritableLogShowsItsOwnBoxBeforeTheReport)
{
    // A folder in the way of SYSTEM.LOG cannot be appended to, whoever runs the test.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SYSTEM.LOG")));
    ReportError(31, QStringLiteral("x"), QStringLiteral("frmCV7."), 0);

    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("ｴﾗｰ"));
    EXPECT_TRUE(kit.boxes()[0].text.endsWith(QStringLiteral(" (WriteSysLogMsg)")));
    // The first box gives the code of the failed log write, not the 31 being reported.
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(QStringLiteral("5:")));
    EXPECT_EQ(kit.boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(kit.boxes()[1].title, QStringLiteral("CV7F設定"));
}

TEST_F(SysLogTest, readLastErrorTranslatesKnownCodesOnly)
{
    SetLastWin32Error(2);
    ReadLastError();
    EXPECT_EQ(G_LastError, 2);
    EXPECT_EQ(G_LastErrorText, QStringLiteral("システムは指定されたファイルを見つけることができません。"));

    // A code without a known text must also clear the text left by the code before it, or 995
    // would be shown with the words for 2.
    SetLastWin32Error(995);
    ReadLastError();
    EXPECT_EQ(G_LastError, 995);
    EXPECT_EQ(G_LastErrorText, QString());
    SetLastWin32Error(0);
}

TEST_F(SysLogTest, anEntryHoldingLineBreaksStaysOneLine)
{
    WriteSysLogMsg(QStringLiteral("a\r\n2026/12/15 09:05:07 b\nc\r"));
    // The breaks inside the entry come out as a visible backslash and letter; only the final CR LF
    // is real. The stamp in the middle therefore cannot pass for the start of another entry.
    EXPECT_EQ(log(), QByteArray("2026/12/15 09:05:07 a\\r\\n2026/12/15 09:05:07 b\\nc\\r\r\n"));
}

// A burst of three, then one line a second; what is left out is counted in a line of its own
// before the next line written.
TEST_F(SysLogTest, aFloodOfOneKindIsLimitedAndTheLeftOutLinesCounted)
{
    QDateTime now = kNow;
    // The clock reads now by reference, so moving the variable moves the log's time.
    SetLogClock([&now] { return now; });
    SysLogLimit limit(QStringLiteral("受信行"), 3, 1);
    const QString counted = SysLogLimit::leftOutText(QStringLiteral("受信行"), 7, 1);
    EXPECT_EQ(counted,
              QStringLiteral("受信行を 7 行記録しませんでした（続く間は 1 秒に 1 行まで記録します）"));

    int written = 0;
    // All ten come at the same instant: the burst lets L1 to L3 through and 7 are counted as left
    // out.
    for (int i = 1; i <= 10; ++i)
        written += limit.write(QStringLiteral("L%1").arg(i)) ? 1 : 0;
    EXPECT_EQ(written, 3);
    EXPECT_EQ(limit.leftOut(), 7);
    // At 999 ms the second is not over, so this line is refused and raises the count to 8. One
    // millisecond later L11 passes, with the line counting 8 written before it.
    now = now.addMSecs(999);
    EXPECT_FALSE(limit.write(QStringLiteral("early")));
    now = now.addMSecs(1);
    EXPECT_TRUE(limit.write(QStringLiteral("L11")));
    // A quiet spell gives the burst back, no more.
    now = now.addSecs(60);
    // After 60 quiet seconds the allowance is 3, not 60: L12 to L14 are written, L15 and L16 left
    // out.
    for (int i = 12; i <= 16; ++i)
        limit.write(QStringLiteral("L%1").arg(i));
    // Writes the pending count of 2 without waiting for another line. The second call has nothing
    // left to count and must add no line.
    limit.flush();
    limit.flush();

    // The clock in use refers to the local now, so it is replaced before that variable goes out of
    // scope.
    SetLogClock([] { return kNow; });
    const QStringList lines = cp932::decode(log()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList texts;
    // Cuts off the stamp: 19 characters of date and time and one space.
    for (const QString &line : lines)
        texts << line.mid(20);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"),
                           SysLogLimit::leftOutText(QStringLiteral("受信行"), 8, 1), QStringLiteral("L11"),
                           QStringLiteral("L12"), QStringLiteral("L13"), QStringLiteral("L14"),
                           SysLogLimit::leftOutText(QStringLiteral("受信行"), 2, 1)}));
}

TEST_F(SysLogTest, logPathIsInTheProgramFolder)
{
    EXPECT_EQ(GetSysLogPath(), folder.filePath(QStringLiteral("SYSTEM.LOG")));
}

} // namespace
