/*
 * Checks the running record of a transfer's steps, the log file written along with it, and the
 * voice lengths with the bars that show them. The functions under test share state across the
 * program, so the fixture resets it around each test. What they do is observed through the view's
 * text, the log file in a temporary folder, the scripted message boxes and the events a sink
 * receives. The bar cases need no fixture, as their result is compared for given arguments alone.
 */
#include "ComuniStatus.h"
#include "Cp932.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <array>

namespace {

// Turns each notification into one string in a single list, so that a comparison covers the order
// and number of events as well as their content.
class RecordingSink final : public DiagnosticsSink
{
public:
    void statusLineAdded(const QString &line) override { events << QStringLiteral("line ") + line; }
    void statusCleared() override { events << QStringLiteral("cleared"); }
    void voiceLengthsChanged() override { events << QStringLiteral("voice"); }
    void logMessagesShown(const QStringList &messages) override
    {
        events << QStringLiteral("log ") + messages.join(QLatin1Char('|'));
    }
    QStringList events;
};

class ComuniStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDiagnostics();
        AttachDiagnosticsSink(&sink);
    }
    void TearDown() override
    {
        // The sink was attached by its address and dies with the fixture, so it is detached first.
        DetachDiagnosticsSink(&sink);
        ResetDiagnostics();
    }
    // Returns the raw bytes, so that comparisons cover the encoding and the line ends too.
    QByteArray transferLog() const { return folder.readBytes(QStringLiteral("転送LOG.TXT")); }

    TestFolder folder;
    ScriptedToolkit kit;
    RecordingSink sink;
};

TEST_F(ComuniStatusTest, stepsGoToTheViewAndToTheTransferLogInCodePage932)
{
    // The two parts are joined by "：", which is left out when the second is empty. Bytes are
    // written as two upper-case hex digits each without gaps, so 0x0F gives 0F.
    G_viewComuniStatus(QStringLiteral("受信"), QStringLiteral("機種ｺｰﾄﾞ待ち"));
    G_viewComuniStatus(QStringLiteral("ポートクローズ"), QString());
    const std::array<quint8, 4> bytes = {0x00, 0x0F, 0xA8, 0xFF};
    G_viewComuniStatusBytes(QStringLiteral("送信"), bytes);

    const QStringList lines = {QStringLiteral("受信：機種ｺｰﾄﾞ待ち"), QStringLiteral("ポートクローズ"),
                               QStringLiteral("送信：000FA8FF")};
    EXPECT_EQ(ComuniStatusText(), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(transferLog(), cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_EQ(sink.events,
              (QStringList{QStringLiteral("line ") + lines[0], QStringLiteral("line ") + lines[1],
                           QStringLiteral("line ") + lines[2]}));
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(ComuniStatusTest, clearingEmptiesTheViewAndDeletesOnlyTheLogFile)
{
    G_viewComuniStatus(QStringLiteral("日時"), QStringLiteral("2026/12/15 09:05"));
    clearComuniStatus();
    EXPECT_TRUE(ComuniStatusText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TransferLogPath()));
    EXPECT_EQ(sink.events.last(), QStringLiteral("cleared"));

    // The first step after clearing starts the file anew, holding that line only.
    G_viewComuniStatus(QStringLiteral("日時"), QStringLiteral("2026/12/15 09:06"));
    EXPECT_EQ(transferLog(), cp932::encode(QStringLiteral("日時：2026/12/15 09:06\r\n")));
}

TEST_F(ComuniStatusTest, aLogOfItsOwnTakesTheLinesAndLeavesTheWizardsLogAlone)
{
    G_viewComuniStatus(QStringLiteral("日時"), QStringLiteral("2026/12/15 09:05"));
    const QByteArray wizards = transferLog();
    // If this log were empty, the later comparison would hold even with nothing kept.
    ASSERT_FALSE(wizards.isEmpty());

    const QString own = folder.filePath(QStringLiteral("device-01.txt"));
    SetTransferLogPath(own);
    EXPECT_EQ(TransferLogPath(), own);
    clearComuniStatus();
    G_viewComuniStatus(QStringLiteral("送信"), QStringLiteral("V"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("device-01.txt")),
              cp932::encode(QStringLiteral("送信：V\r\n")));
    EXPECT_EQ(transferLog(), wizards) << "clearing and writing touch only the log of its own";

    // An empty path brings back the default log.
    SetTransferLogPath(QString());
    EXPECT_EQ(QFileInfo(TransferLogPath()).fileName(), QStringLiteral("転送LOG.TXT"));
}

TEST_F(ComuniStatusTest, aLogThatCannotBeWrittenIsReportedAndTheStepStaysInTheView)
{
    // The message carries the time to the minute, so the clock is held still to make its ending
    // predictable.
    SetLogClock([] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)); });
    // A folder under the log's name makes opening the file for writing fail, even for root.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("転送LOG.TXT")));

    G_viewComuniStatus(QStringLiteral("送信"), QStringLiteral("V"));
    EXPECT_EQ(ComuniStatusText(), QStringLiteral("送信：V\r\n"));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.endsWith(QStringLiteral("(2026/12/15 09:05)frmDontShow.(0)")));
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("CV7F設定"));

    // The rest of the transfer is not reported again, line by line.
    G_viewComuniStatus(QStringLiteral("受信"), QStringLiteral("123"));
    G_viewComuniStatus(QStringLiteral("送信"), QStringLiteral("RO0020"));
    EXPECT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(ComuniStatusText(), QStringLiteral("送信：V\r\n受信：123\r\n送信：RO0020\r\n"));

    // Clearing leaves a folder of that name alone; the next transfer reports it once again.
    clearComuniStatus();
    EXPECT_TRUE(QFileInfo(TransferLogPath()).isDir());
    // Clearing also allows a new report: two more failing steps add one box, making two in all.
    G_viewComuniStatus(QStringLiteral("日時"), QStringLiteral("2026/12/15 09:06"));
    G_viewComuniStatus(QStringLiteral("送信"), QStringLiteral("V"));
    EXPECT_EQ(kit.boxes().size(), 2);
}

TEST_F(ComuniStatusTest, voiceLengthsAreEndAddressesLessEachSlotsBase)
{
    // Each slot's end address is split into a high byte at 0xE0 + k and a low byte at 0xF0 + k.
    // Slot 4 ends at 2048 + 40 = 2088, or 0x0828, stored as 0x08 and 0x28; less its base that
    // gives 40.
    std::array<quint8, 4097> image{};
    const std::array<qint32, 16> bases = {0,    320,  640,  960,  2048, 2368, 2688, 3008,
                                          4096, 4416, 4736, 5056, 6144, 6464, 6784, 7104};
    for (int k = 0; k < 16; ++k) {
        const qint32 end = bases[static_cast<size_t>(k)] + 10 * k;
        image[static_cast<size_t>(0xE0 + k)] = static_cast<quint8>(end >> 8);
        image[static_cast<size_t>(0xF0 + k)] = static_cast<quint8>(end & 0xFF);
    }
    image[0xE0] = 0;
    image[0xF0] = 0;
    image[0xE5] = 0x00; // slot 5 ends below its base
    image[0xF5] = 0x10;

    SetVoiceLength(image);
    const VoiceLengths lengths = CurrentVoiceLengths();
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // Slot 5 ends at 0x0010, so its length is 16 - 2368 = -2352: a negative length is kept,
        // not raised to zero.
        EXPECT_EQ(lengths[static_cast<size_t>(k)], k == 5 ? 0x10 - 2368 : 10 * k);
    }
    // One notification covers all sixteen slots.
    EXPECT_EQ(sink.events, QStringList{QStringLiteral("voice")});
}

struct BarCase
{
    int slot;
    qint32 length;
    QRect bar; // in a box of 320 x 152
};

class VoiceBar : public ::testing::TestWithParam<BarCase>
{
};

// The box is split into sixteen columns, here 20 wide, and a length of 304 fills its height.
// Length 152 gives 152 * 152 / 304 = 76, so the bar's top is at 152 - 76 = 76. Length 1000 is held
// to the full height, and zero or a negative length gives an empty rectangle.
TEST_P(VoiceBar, standsOnTheBottomEdgeAtItsShareOfTheHeight)
{
    EXPECT_EQ(VoiceBarRect(GetParam().slot, GetParam().length, 320, 152), GetParam().bar);
}

INSTANTIATE_TEST_SUITE_P(Lengths, VoiceBar,
                         ::testing::Values(BarCase{0, 0, QRect()}, BarCase{3, -40, QRect()},
                                           BarCase{0, 152, QRect(0, 76, 20, 76)},
                                           BarCase{15, 304, QRect(300, 0, 20, 152)},
                                           BarCase{4, 1000, QRect(80, 0, 20, 152)},
                                           BarCase{1, 2, QRect(20, 151, 20, 1)}));

} // namespace
