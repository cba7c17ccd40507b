// The event lines of the line monitor: descriptions, lines gathered from pieces, the cap of the
// monitor's text, and what a flood leaves in SYSTEM.LOG.
#include "MonitorLine.h"

#include "Cp932.h"
#include "MemorySerial.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// Both texts are UTF-8 and are decoded in the test.
struct DescribedCase
{
    const char *line;
    const char *shown;
};

class DescribedLine : public ::testing::TestWithParam<DescribedCase>
{
};

TEST_P(DescribedLine, getsItsDescriptionOnlyWhenTheWholeLineIsACode)
{
    const DescribedCase c = GetParam();
    EXPECT_EQ(monitor::DescribeLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown));
}

// In the !9 group, 1 and 9 show themselves, A shows 0 and B shows *, while C has no description.
// Case, a leading blank or line feed, and anything after the code each prevent a match.
INSTANTIATE_TEST_SUITE_P(
    Lines, DescribedLine,
    ::testing::Values(DescribedCase{"!A7", "!A7 通話中ON"}, DescribedCase{"!A6", "!A6 通話中OFF"},
                      DescribedCase{"!22", "!22 着信音"}, DescribedCase{"!2A", "!2A 着信音"},
                      DescribedCase{"!23", "!23 話中音"}, DescribedCase{"!9B", "!9B *"},
                      DescribedCase{"!9A", "!9A 0"}, DescribedCase{"!91", "!91 1"},
                      DescribedCase{"!99", "!99 9"}, DescribedCase{"!A5", "!A5 着信"},
                      DescribedCase{"!AA", "!AA ダイヤル終了"}, DescribedCase{"!E0", "!E0 発信者番号通知"},
                      DescribedCase{"!E1", "!E1 理由値CC"}, DescribedCase{"!E2", "!E2 料金通知"},
                      DescribedCase{"!E7", "!E7 理由値RT"},
                      // Anything that is not exactly a code is shown as it came.
                      DescribedCase{"!A70", "!A70"}, DescribedCase{"!a7", "!a7"},
                      DescribedCase{" !A7", " !A7"}, DescribedCase{"\n!A7", "\n!A7"},
                      DescribedCase{"!9C", "!9C"}, DescribedCase{"", ""},
                      DescribedCase{"!E01234", "!E01234"}));

TEST(LineAssembler, completesALineOnlyAtItsCarriageReturn)
{
    // The assembler keeps the unfinished rest between calls: "!A" and then "7\r!E" give the line
    // !A7 and leave !E waiting, which the next piece completes to !E2.
    monitor::LineAssembler assembler;
    EXPECT_TRUE(assembler.feed("!A").isEmpty());
    EXPECT_EQ(assembler.pending(), QStringLiteral("!A"));
    EXPECT_EQ(assembler.feed("7\r!E"), QStringList{QStringLiteral("!A7")});
    // The second CR ends a line with nothing in it. That empty line is returned, not dropped.
    EXPECT_EQ(assembler.feed("2\r\r"), (QStringList{QStringLiteral("!E2"), QString()}));
    EXPECT_TRUE(assembler.pending().isEmpty());
}

TEST(LineAssembler, keepsLineFeedsAndControlBytesInTheLine)
{
    // Only the CR is taken off. A line feed ahead of a code therefore stays in the line, and
    // DescribeLine() then shows the line without a description.
    monitor::LineAssembler assembler;
    EXPECT_EQ(assembler.feed(QByteArray("\n!A7\r\x01x\t\r", 10)),
              (QStringList{QStringLiteral("\n!A7"), QStringLiteral("\x01x\t")}));
}

// With one character for each byte, a piece can be cut anywhere without splitting a character, and
// the line cap counts bytes as well as characters.
TEST(LineAssembler, turnsEachByteIntoOneCharacter)
{
    monitor::LineAssembler assembler;
    // Half-width katakana are single bytes of the code page.
    EXPECT_EQ(assembler.feed("\xB1\xB2\r"), QStringList{QStringLiteral("ｱｲ")});
}

TEST(LineAssembler, completesALineOfNoiseAtTheBoxCap)
{
    monitor::LineAssembler assembler;
    // One short of the cap, so nothing is complete yet. Without a cap, input that never sends a CR
    // would grow the pending text without end.
    const QByteArray noise(monitor::MonitorLog::kCapLength - 1, 'x');
    EXPECT_TRUE(assembler.feed(noise).isEmpty());
    EXPECT_EQ(assembler.pending().size(), monitor::MonitorLog::kCapLength - 1);

    // The character that reaches the cap completes the line; what follows starts the next one.
    const QStringList lines = assembler.feed("yz!A7\r");
    // The y fills the line to the cap and completes it. The z is carried over and joins the event
    // after it, so that event is no longer a bare code.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(noise) + QLatin1Char('y'));
    EXPECT_EQ(lines[1], QStringLiteral("z!A7"));
    EXPECT_TRUE(assembler.pending().isEmpty());
}

TEST(MonitorLog, appendsEveryLineWithCrLf)
{
    // append() says whether the text was cut back, and the text given at the start is kept ahead
    // of the lines.
    monitor::MonitorLog log(QStringLiteral("head\r\n"));
    EXPECT_FALSE(log.append(QStringLiteral("!A7 通話中ON")));
    EXPECT_FALSE(log.append(QString()));
    EXPECT_EQ(log.text(), QStringLiteral("head\r\n!A7 通話中ON\r\n\r\n"));
}

TEST(MonitorLog, isCutBackToItsLastHalfOnReachingTheCap)
{
    // 64 characters per entry: 255 entries stay below the cap, the 256th reaches it.
    monitor::MonitorLog log;
    // 62 digits filled up with zeros, plus CR LF, make the 64 characters.
    auto entry = [](int i) { return QStringLiteral("%1").arg(i, 62, 10, QLatin1Char('0')); };
    for (int i = 1; i <= 255; ++i)
        ASSERT_FALSE(log.append(entry(i))) << i;
    // 255 * 64 = 16320, still below the cap of 16384.
    EXPECT_EQ(log.text().size(), 255 * 64);

    // 256 * 64 = 16384 reaches the cap, and the last 8192 characters are kept. 8192 / 64 = 128
    // whole entries, so the text now begins with entry 129.
    EXPECT_TRUE(log.append(entry(256)));
    QString expected;
    for (int i = 129; i <= 256; ++i)
        expected += entry(i) + QStringLiteral("\r\n");
    EXPECT_EQ(log.text(), expected);
}

TEST(MonitorLog, keepsTheLastCharactersEvenWhenTheCutFallsInsideALine)
{
    monitor::MonitorLog log;
    const QString entry = QStringLiteral("L").repeated(98); // 100 characters with CR LF
    // 163 entries make 16300 characters, 84 short of the cap.
    for (int i = 1; i < 164; ++i)
        ASSERT_FALSE(log.append(entry));
    // The text before the M's is 9 characters, so this entry is 9 + 89 + 2 = 100 long and brings
    // the total to 16400, past the cap.
    ASSERT_TRUE(log.append(QStringLiteral("!A7 通話中ON") + QStringLiteral("M").repeated(89)));
    EXPECT_EQ(log.text().size(), 8192);
    // Of the last 8192 characters, 100 are the new entry and 8000 are 80 whole older ones. The 92
    // left over are the tail of a cut entry: 90 letters and its CR LF.
    EXPECT_TRUE(log.text().startsWith(QStringLiteral("L").repeated(90) + QStringLiteral("\r\n")));
    EXPECT_TRUE(log.text().endsWith(QStringLiteral("!A7 通話中ON") + QStringLiteral("M").repeated(89) +
                                    QStringLiteral("\r\n")));
}

struct LoggedCase
{
    qsizetype length;
    bool shortened;
};

class LoggedText : public ::testing::TestWithParam<LoggedCase>
{
};

TEST_P(LoggedText, isTheLineOrItsStartAndLength)
{
    // The repeated digits make 20000 characters, more than the longest case asks for, so left()
    // gives exactly the wanted length.
    const QString line = QStringLiteral("0123456789").repeated(2000).left(GetParam().length);
    const QString logged = monitor::MonitorSysLog::loggedText(line);
    // A long line leaves its first 256 characters and the length of the whole line, not of the
    // part cut off: 257 characters end in …（257 文字）.
    if (GetParam().shortened) {
        EXPECT_EQ(logged, line.left(256) + QStringLiteral("…（%1 文字）").arg(line.size()));
    } else {
        EXPECT_EQ(logged, line);
    }
}

// 256 is the last length logged whole and 257 the first one shortened.
INSTANTIATE_TEST_SUITE_P(Lengths, LoggedText,
                         ::testing::Values(LoggedCase{0, false}, LoggedCase{256, false},
                                           LoggedCase{257, true},
                                           LoggedCase{monitor::LineAssembler::kMaxLineLength, true}));

// Noise without a CR completes a line at every cap; a device gone wrong may repeat an event as
// fast as the line goes. Each kind is limited on its own, so the events still get through.
TEST(MonitorSysLog, aFloodLeavesAFewShortLinesAndTheCountOfTheRest)
{
    TestFolder folder;
    const QDateTime now(QDate(2026, 12, 15), QTime(9, 5, 7));
    // With the clock standing still no second ever passes, so the limits allow nothing new during
    // the loop and the counts below are exact.
    SetLogClock([now] { return now; });
    monitor::LineAssembler assembler;
    monitor::MonitorSysLog sysLog;
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        // Exactly the cap, so the noise completes its line without a CR and the event after it
        // starts a line of its own.
        lines << assembler.feed(QByteArray(monitor::LineAssembler::kMaxLineLength, 'x'));
        lines << assembler.feed("!A7\r");
    }
    ASSERT_EQ(lines.size(), 200);
    for (const QString &line : lines)
        sysLog.write(monitor::DescribeLine(line));
    // No later line comes to bring out the counts of what was left out, so they have to be asked
    // for.
    sysLog.flush();
    // The log clock is shared by the whole program, so it is given back for later tests once
    // flush() has written its lines.
    SetLogClock({});

    QStringList logged;
    // The date, the time and the blank after each take 10 + 1 + 8 + 1 = 20 characters, which are
    // cut off here.
    for (const QString &line : cp932::decode(folder.readBytes(QStringLiteral("SYSTEM.LOG")))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        logged << line.mid(20);
    // One noise line gets through and 99 are counted. Of the events a burst gets through and 100
    // less the burst are counted. The two counts come last, events first.
    QStringList expected{QStringLiteral("x").repeated(256) + QStringLiteral("…（16384 文字）")};
    for (int i = 0; i < monitor::MonitorSysLog::kLineBurst; ++i)
        expected << QStringLiteral("!A7 通話中ON");
    expected << SysLogLimit::leftOutText(QStringLiteral("受信行"), 100 - monitor::MonitorSysLog::kLineBurst,
                                         monitor::MonitorSysLog::kLinesPerSecond)
             << SysLogLimit::leftOutText(QStringLiteral("CR のない受信データ"), 99,
                                         monitor::MonitorSysLog::kCutLinesPerSecond);
    EXPECT_EQ(logged, expected);
}

// While an adapter stays unplugged, only its device file is looked at: the file the port had, or
// the one the preferences name for the port now.
TEST(DeviceFileMayBeBack, onlyWhenTheFileThePortHadOrNowNamesExists)
{
    TestFolder folder;
    // In this test a device file exists once backend.device() has named it.
    comm::MemorySerialBackend backend;
    const QString lost = QStringLiteral("/dev/serial/by-id/usb-FTDI-if00");
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, lost}}));
    EXPECT_FALSE(monitor::DeviceFileMayBeBack(3, lost));

    backend.device(QStringLiteral("/dev/ttyUSB7"));
    // The lost file is still absent, so a yes can come only from the device the map names now.
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, QStringLiteral("/dev/ttyUSB7")}}));
    EXPECT_TRUE(monitor::DeviceFileMayBeBack(3, lost)) << "the map names another device now";

    // The other device is still there but the map no longer names it, so the last check rests on
    // the lost file itself.
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, lost}}));
    backend.device(lost);
    EXPECT_TRUE(monitor::DeviceFileMayBeBack(3, lost));
}

} // namespace
