// The transfer engine through the real serial layer against the device simulator on a
// pseudo-terminal.
#include "TransferEngine.h"
#include "ComuniStatus.h"
#include "Cp932.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

// Failing cases are shown by their names.
using named::PrintTo;

namespace {

// The log clock stands still at this time, so the date line of every log is known in advance. The
// log shows minutes only; the seconds do not appear in it.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));
const QString kTransferTitle = QStringLiteral("設定内容の転送");
const QString kTransferFailed = QStringLiteral("設定内容の転送に失敗しました。\r\n"
                                               "[OK]ボタンをクリックしてから再び転送処理を行ってください。");
const QString kVersionRefused =
    QStringLiteral("本体のバージョンが合いません。対応したバージョンの設定ソフトを使用してください");
// Shown when a write ends early after at least one block has reached the device. A write that
// fails before its first block shows only kTransferFailed.
const QString kIncomplete =
    QStringLiteral("本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。\r\n"
                   "もう一度設定内容を転送してからご使用下さい。");

// Settings that use most of the image: numbers, procedures, callers, texts and odd timers.
DeviceSettings sampleSettings()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.strSikibetu = QStringLiteral("本社倉庫");
    // Texts of full-width characters, which the device stores without code tables.
    for (int i = 1; i <= 12; ++i)
        s.strMessage(i) = QStringLiteral("通報") + QChar(0xFF10 + i % 10) + QStringLiteral("が届きました");
    // One message stays blank, so the image also has to carry an empty text between full ones.
    s.strMessage(4).clear();
    s.strTelNum(1) = QStringLiteral("0312345678");
    s.strTelNum(2) = QStringLiteral("09011112222");
    s.intTelType(1) = teltype::Voice;
    s.intTelType(2) = teltype::RingHangUp;
    s.strCenter(1) = QStringLiteral("D9");
    s.strRecNumber(1) = QStringLiteral("0312345678");
    s.strRecNumber(2) = QStringLiteral("0451234567");
    s.blnMustCall(2) = true;
    // This time and the next are multiples of ten, so storing them in tens loses nothing on the
    // way to the device and back.
    s.lngCT(1) = 700;
    s.lngBlackOutTime = 3000;
    s.intRegularTime = 12;
    return s;
}

// Runs whole transfers between the global settings and a simulated device. A test sets up the
// port, calls transfer() and then looks at four places: the simulator's memory, the log file, the
// boxes the toolkit caught and what the front end was told. The engine of the last transfer stays
// in `engine` for such checks until the next call replaces it.
class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartLinkTest(kNow);
        // The engine writes from this global record and reads into it, so each test has to start
        // from the sample again.
        G_Settings = sampleSettings();
    }
    void TearDown() override
    {
        EndLinkTest();
    }

    void useSimulator(SimProcess &sim, bool autoDetect) { UseSimulatorAsCom3(sim, autoDetect); }

    // One transfer as the wizard runs it: load, transfer, close.
    qint16 transfer(bool readMode)
    {
        // A new engine for each transfer, so flags such as M_IsCanceled do not carry over. It is a
        // member because step hooks reach it while the transfer runs and tests question it
        // afterwards.
        engine = std::make_unique<TransferEngine>(&frontEnd);
        engine->M_IsReadMode = readMode;
        // The value -99 keeps a refused Prepare apart from the 0, 1 and -1 that the tests expect
        // from BeginTransfer.
        if (!engine->Prepare())
            return -99;
        // A transfer that waits for ever is a failure, not a hang of the test run.
        bool stuck = false;
        // The timer can fire only while BeginTransfer processes events in its waits. It then
        // cancels the transfer the way a user would, and the flag it leaves behind turns the
        // result into a test failure even where -1 was expected.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            stuck = true;
            engine->M_IsCanceled = true;
        });
        watchdog.start(60000);
        const qint16 result = engine->BeginTransfer();
        // Runs after failed transfers as well, which is why the logs checked below end with the
        // port-close lines and the handle is back at -1.
        engine->ClosePort();
        EXPECT_FALSE(stuck) << "the transfer did not end by itself";
        return result;
    }

    QStringList logLines() const { return textfile::readLines(TransferLogPath()).value_or(QStringList()); }
    // The prefix is escaped because it goes into a regular expression, and the leading ^ keeps out
    // lines that only contain it further on.
    QStringList linesStartingWith(const QString &prefix) const
    {
        return logLines().filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }

    TestFolder folder;
    ScriptedToolkit kit;
    RecordingFrontEnd frontEnd;
    // Declared last so that it is destroyed first: the engine holds a pointer to frontEnd, which
    // must outlive it.
    std::unique_ptr<TransferEngine> engine;
};

// Number of 32-byte blocks a write covers, from 0x20 to the end of the image, rounded up. The
// first 32 bytes are the device's own and do not count. A length of 170 gives (170 - 32 + 31) / 32
// = 5, the blocks 0x20 to 0xA0.
int blockCount(int length)
{
    return (length - 0x20 + 31) / 32;
}

TEST_F(TransferTest, writingToAFreshDeviceWritesAndVerifiesEveryBlock)
{
    // With --auto-on the simulated device switches itself on and sends its model code. Tests that
    // need a silent line leave the option out.
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);

    ASSERT_EQ(transfer(false), 0);
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();

    // The image carries its own length at 0x20, low byte first.
    const int length = engine->bytData[0x20] + 256 * engine->bytData[0x21];
    // Blocks go out whole, so the comparison runs to the end of the last block and includes the
    // bytes of bytData that follow the image there.
    const int end = 0x20 + 32 * blockCount(length);
    const QByteArray memory = sim.memory();
    ASSERT_EQ(memory.size(), 4096);
    EXPECT_EQ(memory.mid(0x20, end - 0x20),
              QByteArray(reinterpret_cast<const char *>(engine->bytData.data()) + 0x20, end - 0x20));
    EXPECT_EQ(memory.left(0x20), QByteArray(0x20, '\xFF')); // the device's own area is never written
    EXPECT_EQ(sim.blocksWritten(), blockCount(length));
    EXPECT_EQ(linesStartingWith(QStringLiteral("照合：正常")).size(), blockCount(length));
    EXPECT_EQ(G_DeviceVersion, QStringLiteral("1.23"));

    // last() needs a list that is not empty, so the check before it has to stop the test.
    ASSERT_FALSE(frontEnd.bottom.isEmpty());
    EXPECT_EQ(frontEnd.bottom.last().text, QStringLiteral("設定内容の転送が終了しました。"));
    EXPECT_EQ(frontEnd.progress.first(), 0);
    EXPECT_EQ(frontEnd.progress.last(), 100);
    // Progress may stand still but must not go back, although a write passes over the blocks
    // twice, first to compare and then to program.
    EXPECT_TRUE(std::is_sorted(frontEnd.progress.begin(), frontEnd.progress.end()));
    // -1 is the handle of a port that is not open.
    EXPECT_EQ(G_CommHandle(3), -1);
}

TEST_F(TransferTest, writingUnchangedSettingsOnlyReadsTheBlocks)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    ASSERT_EQ(transfer(false), 0);
    // The simulator counts blocks over its whole life, so an equal count after the second transfer
    // means that this one wrote nothing.
    const int written = sim.blocksWritten();

    ASSERT_EQ(transfer(false), 0);
    EXPECT_EQ(sim.blocksWritten(), written);
    const int length = engine->bytData[0x20] + 256 * engine->bytData[0x21];
    const QStringList steps = logLines().filter(QRegularExpression(QStringLiteral("^(送信|受信|照合)")));
    // The version exchange, then one request and one reply per block, nothing else.
    ASSERT_EQ(steps.size(), 4 + 2 * blockCount(length));
    for (int i = 0; i < blockCount(length); ++i) {
        EXPECT_EQ(steps[4 + 2 * i], QStringLiteral("送信：RO") + BlockAddress(0x20 + 32 * i));
        EXPECT_TRUE(steps[5 + 2 * i].startsWith(QStringLiteral("受信：")));
    }
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(TransferTest, readingBackGivesTheWrittenSettings)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // A copy is needed because the read below replaces the global record.
    const DeviceSettings written = G_Settings;
    ASSERT_EQ(transfer(false), 0);

    // With the defaults in place, the sample's values can come back only from the device.
    SetDefaultSettings(G_Settings, model::FType);
    ASSERT_EQ(transfer(true), 0);
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_TRUE(engine->SettingsReplaced());

    // Equal images: every field the image carries came back (the others are the reader's losses).
    std::array<quint8, eeprom::kBufferSize> expected{};
    std::array<quint8, eeprom::kBufferSize> actual{};
    const qint32 length = BuildEepromImage(written, expected);
    ASSERT_EQ(BuildEepromImage(G_Settings, actual), length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + length, actual.begin()));
    EXPECT_EQ(G_Settings.strSikibetu, written.strSikibetu);
    EXPECT_EQ(G_Settings.strMessage(1), written.strMessage(1));
    EXPECT_EQ(G_Settings.strTelNum(2), written.strTelNum(2));
    EXPECT_EQ(G_Settings.strRecNumber(2), written.strRecNumber(2));
    // Only a write logs the model line.
    EXPECT_TRUE(linesStartingWith(QStringLiteral("機種")).isEmpty());
}

TEST_F(TransferTest, theTransferLogRecordsEveryStepLineForLine)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    ASSERT_EQ(transfer(false), 0);

    // The expected log is put together from an image built here from the same record, not from the
    // engine's buffer, so a wrong buffer would show as a difference.
    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 length = BuildEepromImage(G_Settings, image);
    QStringList expected = {
        QStringLiteral("日時：2026/12/15 09:05"),
        QStringLiteral("機種：Ｆタイプ"),
        QStringLiteral("ポートオープン：3"),
        QStringLiteral("結果：成功"),
        QStringLiteral("受信：機種ｺｰﾄﾞ待ち"),
        QStringLiteral("受信：C1F"),
        QStringLiteral("送信：V"),
        QStringLiteral("受信：123"),
    };
    // Every block that decides is read first; then each that differs is written and read back.
    for (int address = 0x20; address < length; address += 32) {
        // A fresh device answers FF for all 32 bytes. Every block of the image differs from that,
        // so the second loop expects each one to be written.
        expected << QStringLiteral("送信：RO") + BlockAddress(address)
                 << QStringLiteral("受信：") + QStringLiteral("FF").repeated(32);
    }
    for (int address = 0x20; address < length; address += 32) {
        // The last block is logged whole as well, including the array's bytes behind the image's
        // length.
        const QString block = BytesToHex(std::span(image).subspan(static_cast<size_t>(address), 32));
        expected << QStringLiteral("送信：WO") + BlockAddress(address) << QStringLiteral("受信：OK")
                 << QStringLiteral("送信：") + block << QStringLiteral("受信：OK")
                 << QStringLiteral("送信：RO") + BlockAddress(address) << QStringLiteral("受信：") + block
                 << QStringLiteral("照合：正常");
    }
    expected << QStringLiteral("ポートクローズ：3") << QStringLiteral("ポートクローズ：成功");

    // Comparing the raw bytes also checks the file's encoding and line ends, which reading it back
    // as lines would hide.
    EXPECT_EQ(folder.readBytes(QStringLiteral("転送LOG.TXT")), textfile::encodeLines(expected));
    EXPECT_EQ(ComuniStatusText(), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(TransferTest, aNewTransferStartsANewLog)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    ASSERT_EQ(transfer(true), 0);
    ASSERT_EQ(transfer(true), 0);
    // A log that was added to instead of replaced would hold two date lines.
    EXPECT_EQ(linesStartingWith(QStringLiteral("日時：")).size(), 1);
    EXPECT_EQ(logLines().first(), QStringLiteral("日時：2026/12/15 09:05"));
}

struct VariantCase
{
    bool readMode;
    bool autoDetect;
};

class WrongVariant : public TransferTest, public ::testing::WithParamInterface<VariantCase>
{
};

// Runs the four combinations of read or write with a fixed or a detected port, with an A device on
// the line and the tool set to F. Only the detected read takes over the device's type and goes on.
// The other three keep the tool's type, show one box and end with -1.
TEST_P(WrongVariant, endsTheTransferUnlessADetectedReadAdoptsTheDevice)
{
    const VariantCase c = GetParam();
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A")});
    useSimulator(sim, c.autoDetect);
    G_ModelType = model::FType;

    const qint16 result = transfer(c.readMode);
    EXPECT_EQ(G_CommHandle(3), -1);
    if (c.readMode && c.autoDetect) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(G_ModelType, model::AType);
        EXPECT_TRUE(kit.boxes().isEmpty());
        EXPECT_EQ(linesStartingWith(QStringLiteral("ポート自動検出：")),
                  QStringList{QStringLiteral("ポート自動検出：3")});
        return;
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(G_ModelType, model::FType);
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text,
              QStringLiteral("Corvane 7Aが接続されています。\r\n"
                             "Corvane 7Fに接続しなおしてから再び転送処理を行ってください。"));
    EXPECT_EQ(kit.boxes()[0].title, kTransferTitle);
    EXPECT_EQ(kit.boxes()[0].icon, MsgIcon::Information);
    EXPECT_EQ(linesStartingWith(QStringLiteral("エラー")),
              QStringList{QStringLiteral("エラー：Ｆタイプの接続")});
    // The model code alone settles the mismatch, so the transfer ends before even the version
    // request goes out.
    EXPECT_TRUE(linesStartingWith(QStringLiteral("送信")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, WrongVariant,
                         ::testing::Values(VariantCase{false, false}, VariantCase{false, true},
                                           VariantCase{true, false}, VariantCase{true, true}));

TEST_F(TransferTest, anATypeToolNamesTheFTypeDeviceItFound)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    G_ModelType = model::AType;
    // The record has a model type of its own beside the global one, and both are changed so that
    // they agree.
    G_Settings.intModelType = model::AType;
    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral("Corvane 7Fが接続されています。\r\n"
                                         "Corvane 7Aに接続しなおしてから再び転送処理を行ってください。")});
    EXPECT_EQ(linesStartingWith(QStringLiteral("機種")), QStringList{QStringLiteral("機種：Ａタイプ")});
}

TEST_F(TransferTest, anUnknownModelCodeOnAFixedPortEndsTheTransfer)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // If the simulator did not take the command, an ordinary device would answer and the checks
    // below would test something else, so the test stops here.
    ASSERT_TRUE(sim.command(QStringLiteral("fault unknown-model")).startsWith(QLatin1String("OK")));

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(kit.boxTexts(), QStringList{QStringLiteral(
                                  "判別不可能な機種が接続されています。\r\n"
                                  "USBｹｰﾌﾞﾙを一旦抜いてから接続し直して再び転送処理を行ってください。")});
    // The prefix ends in C to match the received code but not the line about waiting for it, which
    // also starts with 受信.
    EXPECT_EQ(linesStartingWith(QStringLiteral("受信：C")), QStringList{QStringLiteral("受信：C1X")});
    EXPECT_EQ(linesStartingWith(QStringLiteral("エラー")),
              QStringList{QStringLiteral("エラー：未知のコード受信")});
}

// With several ports possible, an unknown code does not end the search as it does on a fixed port,
// so the test has to cancel. The step hook runs inside the engine's logging call; the zero timer
// puts the cancel off until the engine processes events again.
TEST_F(TransferTest, anUnknownModelCodeDuringDetectionIsPassedOver)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, true);
    ASSERT_TRUE(sim.command(QStringLiteral("fault unknown-model")).startsWith(QLatin1String("OK")));
    // The tool keeps waiting after the unknown code; the user gives up.
    OnStepLine cancel(QStringLiteral("受信：C1X"),
                      [this] { QTimer::singleShot(0, [this] { engine->M_IsCanceled = true; }); });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_TRUE(linesStartingWith(QStringLiteral("エラー")).isEmpty());
    EXPECT_EQ(G_CommHandle(3), -1);
}

struct VersionCase
{
    const char *reply;
    // An accepted version gives 0 and a refused one gives 1. The other failures in these tests
    // give -1.
    qint16 result;
    // The reply with a point after its first digit, so 099 becomes 0.99. A reply that is not a
    // number, such as 12A, leaves it empty, while the failure page still quotes what came.
    const char *version;
    const char *cause; // the failure page's line
};

class DeviceVersion : public TransferTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(DeviceVersion, isAcceptedFrom100To199)
{
    const VersionCase c = GetParam();
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--version"), QString::fromLatin1(c.reply)});
    useSimulator(sim, false);

    EXPECT_EQ(transfer(true), c.result);
    EXPECT_EQ(G_DeviceVersion, QString::fromLatin1(c.version));
    EXPECT_EQ(linesStartingWith(QStringLiteral("受信：") + QString::fromLatin1(c.reply)).size(), 1);
    if (c.result == 0) {
        EXPECT_TRUE(kit.boxes().isEmpty());
    } else {
        ASSERT_EQ(kit.boxes().size(), 1);
        EXPECT_EQ(kit.boxes()[0].text, kVersionRefused);
        EXPECT_EQ(kit.boxes()[0].title, kTransferTitle);
        EXPECT_EQ(engine->FailureCause(), QString::fromUtf8(c.cause));
        // The version is judged before the first block is requested.
        EXPECT_TRUE(linesStartingWith(QStringLiteral("送信：RO")).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceVersion,
    ::testing::Values(VersionCase{"123", 0, "1.23", ""},
                      VersionCase{"200", 1, "2.00", "本体のバージョン 2.00 には対応していません。"},
                      VersionCase{"12A", 1, "", "本体のバージョン 12A には対応していません。"},
                      VersionCase{"099", 1, "0.99", "本体のバージョン 0.99 には対応していません。"}));

TEST_F(TransferTest, aBlockThatReadsBackDifferentEndsTheWrite)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    ASSERT_TRUE(sim.command(QStringLiteral("fault verify-mismatch 0040")).startsWith(QLatin1String("OK")));

    EXPECT_EQ(transfer(false), -1);
    // The block at 0x20 is written: the device holds part of the new settings, and one box says so.
    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral("設定内容の転送に失敗しました。\r\n") + kIncomplete});
    EXPECT_TRUE(engine->WriteLeftIncomplete());
    // The engine names the block that failed, so the page can say more than the box does.
    EXPECT_EQ(engine->FailureCause(), QStringLiteral("アドレス 0040 のブロックが照合で一致しませんでした。"));
    EXPECT_EQ(linesStartingWith(QStringLiteral("照合")),
              (QStringList{QStringLiteral("照合：正常"), QStringLiteral("照合：エラー")}));
    EXPECT_EQ(logLines().filter(QStringLiteral("書き込み途中")),
              QStringList{QStringLiteral("エラー：書き込み途中で終了")});
    // Address 0040 is requested twice, once in the comparison before writing and once to read it
    // back. As the last request it shows that no later block was touched.
    EXPECT_EQ(linesStartingWith(QStringLiteral("送信：RO")).last(), QStringLiteral("送信：RO0040"));
    ASSERT_FALSE(frontEnd.bottom.isEmpty());
    EXPECT_EQ(frontEnd.bottom.last().text, QStringLiteral("設定内容の転送に失敗しました。"));
    EXPECT_EQ(frontEnd.bottom.last().colour, LinkColour::Red);
    // The block before the faulty one stays written.
    EXPECT_EQ(sim.memory().mid(0x20, 32),
              QByteArray(reinterpret_cast<const char *>(engine->bytData.data()) + 0x20, 32));
}

struct SendFailureCase
{
    // Matched against the logged line as it appears, so the text must follow the engine's wording
    // and address format.
    const char *lastStep; // the device goes away once the tool has logged this step
    const char *error;
};

class SendFailure : public TransferTest, public ::testing::WithParamInterface<SendFailureCase>
{
};

TEST_P(SendFailure, isReportedAsAFailedTransfer)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // Logged just before the request goes out: switching the device off then makes the send fail.
    OnStepLine off(QString::fromUtf8(GetParam().lastStep), [&sim] { sim.command(QStringLiteral("off")); });

    EXPECT_EQ(transfer(false), -1);
    // Even the case that fails at a write command stops before the first block is stored. The
    // device still holds its old settings, so the plain text appears and not kIncomplete.
    EXPECT_EQ(kit.boxTexts(), QStringList{kTransferFailed});
    EXPECT_EQ(linesStartingWith(QStringLiteral("エラー")), QStringList{QString::fromUtf8(GetParam().error)});
    ASSERT_FALSE(frontEnd.bottom.isEmpty());
    EXPECT_EQ(frontEnd.bottom.last().text, QStringLiteral("設定内容の転送に失敗しました。"));
    EXPECT_EQ(frontEnd.bottom.last().colour, LinkColour::Red);
}

INSTANTIATE_TEST_SUITE_P(Steps, SendFailure,
                         ::testing::Values(SendFailureCase{"送信：V", "エラー：送信V"},
                                           SendFailureCase{"送信：RO0020", "エラー：送信RO0020"},
                                           SendFailureCase{"送信：WO0020", "エラー：送信(書き込み)"}));

struct StoredLengthCase
{
    // The bytes put at 0x20 and 0x21 of the device memory; the length is low + 256 * high.
    quint8 low;
    quint8 high;
    qint16 result;
    // A read starts at block 0x00, unlike a write. The length lies in the second block, so a
    // refused length costs two requests. Length 170 takes 6 blocks, being 5 full ones and a part,
    // and 4096 takes 128.
    int blocksRead;
    bool parsed;
};

class StoredLength : public TransferTest, public ::testing::WithParamInterface<StoredLengthCase>
{
};

// Whatever the builder can write (170 to 4096 bytes) is read whole and parsed; an empty device
// finishes without touching the record, and any other length is a failed read.
TEST_P(StoredLength, decidesHowMuchIsReadAndWhetherItIsParsed)
{
    const StoredLengthCase c = GetParam();
    QByteArray memory(4096, '\0');
    memory[0x20] = static_cast<char>(c.low);
    memory[0x21] = static_cast<char>(c.high);
    folder.writeBytes(QStringLiteral("device.bin"), memory);
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"),
                    folder.filePath(QStringLiteral("device.bin"))});
    useSimulator(sim, false);
    const DeviceSettings before = G_Settings;

    EXPECT_EQ(transfer(true), c.result);
    EXPECT_EQ(linesStartingWith(QStringLiteral("送信：RO")).size(), c.blocksRead);
    EXPECT_EQ(engine->SettingsReplaced(), c.parsed);
    // A high byte of FF marks a device without settings, which is no failure. With FE there, the
    // same low byte is just a wrong length, 65024.
    EXPECT_EQ(engine->DeviceHeldNoSettings(), c.high == 0xFF);
    if (c.parsed) {
        // The device's zero offsets mean no identification code and no messages.
        EXPECT_TRUE(G_Settings.strSikibetu.isEmpty());
        EXPECT_TRUE(G_Settings.strMessage(1).isEmpty());
    } else {
        // A read that does not get as far as parsing must leave every field of the record as it
        // was.
        EXPECT_EQ(G_Settings, before);
    }
    if (c.result == 0) {
        EXPECT_TRUE(kit.boxes().isEmpty());
    } else {
        const int length = c.high * 256 + c.low;
        EXPECT_EQ(kit.boxTexts(),
                  QStringList{QStringLiteral("設定内容の転送に失敗しました。\r\n"
                                             "本体の設定データの長さ（%1 バイト）が正しくありません。\r\n"
                                             "[OK]ボタンをクリックしてから再び転送処理を行ってください。")
                                  .arg(length)});
        EXPECT_EQ(engine->FailureCause(),
                  QStringLiteral("本体の設定データの長さ（%1 バイト）が正しくありません。").arg(length));
    }
}

// The lengths sit on both sides of each limit: 169 is refused and 170 read, 4096 is read and 4097
// refused. Lengths 171 and 4095 show that a partly used last block is fetched too.
INSTANTIATE_TEST_SUITE_P(
    Lengths, StoredLength,
    ::testing::Values(StoredLengthCase{0x00, 0xFF, 0, 2, false}, StoredLengthCase{0x40, 0x00, -1, 2, false},
                      StoredLengthCase{0xA9, 0x00, -1, 2, false}, StoredLengthCase{0xAA, 0x00, 0, 6, true},
                      StoredLengthCase{0xAB, 0x00, 0, 6, true}, StoredLengthCase{0xFF, 0x0F, 0, 128, true},
                      StoredLengthCase{0x00, 0x10, 0, 128, true}, StoredLengthCase{0x01, 0x10, -1, 2, false},
                      StoredLengthCase{0x00, 0xFE, -1, 2, false}));

TEST_F(TransferTest, anImageTheReaderRejectsFailsTheReadAndKeepsTheRecord)
{
    // Length 170 with the identification code's offset at 0x8000: outside any device memory.
    QByteArray memory(4096, '\0');
    memory[0x20] = static_cast<char>(0xAA);
    // Offsets are stored low byte first, so these two bytes give 0 + 256 * 0x80 = 32768. The
    // length itself is valid: all blocks are read and only the parsing fails.
    memory[34] = 0x00;
    memory[35] = static_cast<char>(0x80);
    folder.writeBytes(QStringLiteral("device.bin"), memory);
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"),
                    folder.filePath(QStringLiteral("device.bin"))});
    useSimulator(sim, false);
    G_Settings.strTelNum(1) = QStringLiteral("0312345678");
    const DeviceSettings before = G_Settings;

    EXPECT_EQ(transfer(true), -1);
    EXPECT_FALSE(engine->SettingsReplaced());
    // The reader must not leave a half-filled record behind when it gives up.
    EXPECT_EQ(G_Settings, before);
    EXPECT_FALSE(kit.boxes().isEmpty()); // the reader's report
    ASSERT_FALSE(frontEnd.bottom.isEmpty());
    EXPECT_EQ(frontEnd.bottom.last().text, QStringLiteral("設定内容の転送に失敗しました。"));
    EXPECT_EQ(frontEnd.bottom.last().colour, LinkColour::Red);
}

TEST_F(TransferTest, aDeviceThatHangsUpMidTransferFailsTheTransferWithoutHanging)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // The first block is written and read back; the device goes at the request for the second.
    ASSERT_TRUE(sim.command(QStringLiteral("fault hangup-after-writes 1")).startsWith(QLatin1String("OK")));

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(sim.blocksWritten(), 1);
    // The block at 0x20 was written before the device went: the user is told that it holds
    // part of the new settings.
    EXPECT_EQ(kit.boxTexts(), QStringList{kIncomplete});
    EXPECT_TRUE(engine->WriteLeftIncomplete());
    // A dropped line gives the failure page no cause, in contrast to a block that fails its
    // comparison.
    EXPECT_TRUE(engine->FailureCause().isEmpty());
    ASSERT_FALSE(frontEnd.cts.isEmpty());
    EXPECT_EQ(frontEnd.cts.last(), LinkColour::Red);
    EXPECT_FALSE(engine->M_IsCtsOn);
    // The note about the unfinished write is logged before the port is closed, so closing stays
    // the last entry.
    EXPECT_EQ(logLines().mid(logLines().size() - 3),
              (QStringList{QStringLiteral("エラー：書き込み途中で終了"), QStringLiteral("ポートクローズ：3"),
                           QStringLiteral("ポートクローズ：成功")}));
}

TEST_F(TransferTest, cancellingWhileWaitingForTheModelCodeClosesEveryDetectionPort)
{
    SimProcess sim; // switched off: no model code comes
    PtyPair other;
    ASSERT_TRUE(sim.isReady());
    // The second port belongs to a line where nobody answers. Detection opens both ports and, once
    // canceled, has to release both.
    MapPorts({{3, sim.linkPath()}, {5, other.slavePath()}});
    SetComAuto(true);
    OnStepLine cancel(QStringLiteral("受信：機種ｺｰﾄﾞ待ち"),
                      [this] { QTimer::singleShot(0, [this] { engine->M_IsCanceled = true; }); });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(G_CommHandle(3), -1);
    EXPECT_EQ(G_CommHandle(5), -1);
    // No device answered, so no port was chosen.
    EXPECT_EQ(engine->M_CommPort, 0);
    for (const QString &path : {sim.linkPath(), other.slavePath()}) {
        // A serial port is opened for exclusive use, so the probe would fail if the engine still
        // held this one. The check does not rely on the engine's own handles.
        QSerialPort probe(path);
        EXPECT_TRUE(probe.open(QIODevice::ReadWrite)) << path.toStdString();
    }
    EXPECT_TRUE(kit.boxes().isEmpty());
}

TEST_F(TransferTest, closingTheWindowWhileWaitingOnAFixedPortEndsTheTransferQuietly)
{
    SimProcess sim; // switched off: no model code comes
    useSimulator(sim, false);
    // What the wizard does on its cancel button: the flag, then the window closes its port.
    OnStepLine cancel(QStringLiteral("受信：機種ｺｰﾄﾞ待ち"), [this] {
        // The port closes under a transfer that is still waiting, and transfer() calls ClosePort
        // again once it returns. The wait must end without taking the closed port for a lost
        // cable, and the second close must do no harm.
        QTimer::singleShot(0, [this] {
            engine->M_IsCanceled = true;
            engine->ClosePort();
        });
    });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(G_CommHandle(3), -1);
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logLines().mid(logLines().size() - 2),
              (QStringList{QStringLiteral("ポートクローズ：3"), QStringLiteral("ポートクローズ：成功")}));
}

TEST_F(TransferTest, aVersionReplyTooLongForTheBufferFailsTheTransfer)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    ASSERT_TRUE(sim.command(QStringLiteral("fault long-version")).startsWith(QLatin1String("OK")));

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(kit.boxTexts(), QStringList{kTransferFailed});
    EXPECT_EQ(linesStartingWith(QStringLiteral("エラー")), QStringList{QStringLiteral("エラー：受信V")});
    // The version never became known, so no block may be requested.
    EXPECT_TRUE(linesStartingWith(QStringLiteral("送信：RO")).isEmpty());
}

TEST_F(TransferTest, settingsThatCannotBeBuiltAreNeverSent)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    // The image gives this time one byte, so 300 is beyond its limit of 255 and the builder
    // refuses the record.
    G_Settings.intRegularTime = 300;

    EXPECT_EQ(transfer(false), -1);
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("CV7F設定")); // the builder's own report
    EXPECT_EQ(kit.boxes()[1].text, kTransferFailed);
    // The failure page names the value that does not fit.
    EXPECT_EQ(engine->FailureCause(),
              QStringLiteral("定期通報時間の値 300 が範囲（0～255）を外れています。"));
    // The image is built before the first request, so not even the version is asked for.
    EXPECT_TRUE(linesStartingWith(QStringLiteral("送信")).isEmpty());
    EXPECT_EQ(sim.blocksWritten(), 0);
}

TEST_F(TransferTest, aLineThatStaysDownEndsTheCableWait)
{
    PtyPair line;
    MapPorts({{3, line.slavePath()}});
    SetComPort(3);
    SetComAuto(false);
    // The hook waits until the port has been opened successfully. Hanging up earlier would test a
    // failed open and not the wait for the cable.
    OnStepLine pullCable(QStringLiteral("結果：成功"), [&line] { line.hangUp(); });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral("通信ケーブルにパソコンとCorvane 7Fが接続されていません。\r\n"
                                         "[OK]ボタンをクリックしてから再び転送処理を行ってください。")});
    EXPECT_EQ(linesStartingWith(QStringLiteral("通信ケーブル")),
              QStringList{QStringLiteral("通信ケーブル：接続エラー")});
    ASSERT_FALSE(frontEnd.bottom.isEmpty());
    EXPECT_EQ(frontEnd.bottom.last().text, QStringLiteral("通信ケーブルを接続して下さい。"));
    EXPECT_EQ(frontEnd.bottom.last().colour, LinkColour::Red);
}

TEST_F(TransferTest, aFixedPortThatCannotBeOpenedClosesTheWindow)
{
    const QString message = QStringLiteral(
        "選択されているポートは使用中、もしくは使用できません。\r\n"
        "他のアプリケーションでご使用の場合は、別のポートを選択するかアプリケーションを終了して下さい。\r\n"
        "この設定ソフトのみをご使用の場合は、もう一度ポートを選択し直してみて下さい。");
    PtyPair line;
    MapPorts({{3, line.slavePath()}});
    SetComPort(3);
    SetComAuto(false);

    // Free when the window loads, taken by another program before the transfer starts.
    TransferEngine engine(&frontEnd);
    ASSERT_TRUE(engine.Prepare());
    // The second program can take the port only because Prepare does not keep it open after trying
    // it.
    QSerialPort other(line.slavePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    EXPECT_EQ(engine.BeginTransfer(), -1);
    EXPECT_EQ(frontEnd.closeRequests, 1);
    // The first box states the error of the open itself, the second tells the user what to do
    // about it.
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(QStringLiteral("5:アクセスは拒否されました。")));
    EXPECT_EQ(kit.boxes()[1].text, message);
    EXPECT_EQ(kit.boxes()[1].title, QStringLiteral("ポートオープンエラー"));
    // The test calls BeginTransfer directly and not through transfer(), so no port-close lines
    // follow the failed open.
    EXPECT_EQ(logLines(),
              (QStringList{QStringLiteral("日時：2026/12/15 09:05"), QStringLiteral("機種：Ｆタイプ"),
                           QStringLiteral("ポートオープン：3"), QStringLiteral("結果：失敗")}));

    // Already busy when the window loads: the transfer cannot start at all.
    kit.clear();
    // `other` still holds the port, so this engine already fails in Prepare. It marks itself as
    // canceled and shows only the advice, without the open error.
    TransferEngine later(&frontEnd);
    EXPECT_FALSE(later.Prepare());
    EXPECT_TRUE(later.M_IsCanceled);
    EXPECT_EQ(kit.boxTexts(), QStringList{message});
}

TEST_F(TransferTest, detectionWithoutAnyPortTellsTheUser)
{
    MapPorts({});
    SetComAuto(true);
    // The result is -1 and not -99: with detection on, Prepare passes without any port and the
    // transfer itself reports that there is none.
    EXPECT_EQ(transfer(true), -1);
    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral(
                  "ポートはすべて使用中、もしくは使用できません。\r\n"
                  "他のアプリケーションでご使用の場合は、そのアプリケーションを終了して下さい。\r\n"
                  "この設定ソフトのみをご使用の場合は、他のパソコンで実行してみてください。")});
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("ポートオープンエラー"));
}

} // namespace

namespace {

qint32 imageLength(const DeviceSettings &s)
{
    std::array<quint8, eeprom::kBufferSize> image{};
    return BuildEepromImage(s, image);
}

// Settings whose image is exactly `length` bytes: a long text, then a procedure string grown a
// digit at a time (two digits to a byte).
DeviceSettings settingsOfImageLength(qint32 length)
{
    // Works in two steps. The message text first grows coarsely to within 40 bytes of the goal,
    // which leaves room for the sixth phone number. The digits then add at most one byte at a
    // time, so the exact length cannot be stepped over. The goal must be longer than the sample's
    // own image, since nothing here shortens it.
    DeviceSettings s = sampleSettings();
    while (imageLength(s) < length - 40)
        s.strMessage(12) += QStringLiteral("試験");
    s.intTelType(6) = teltype::Voice;
    s.strTelNum(6) = QStringLiteral("0300000000");
    while (imageLength(s) < length)
        s.strCenter(6) += QLatin1Char('1');
    return s;
}

QByteArray imageOf(const DeviceSettings &s)
{
    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 length = BuildEepromImage(s, image);
    // The bytes are copied, so the result outlives the local array.
    return QByteArray(reinterpret_cast<const char *>(image.data()), length);
}

} // namespace

// The longest image the builder makes fills the device memory; what the tool writes it can read.
TEST_F(TransferTest, aFullSizeImageIsWrittenAndReadBackWhole)
{
    const DeviceSettings full = settingsOfImageLength(eeprom::kMaxLength);
    // Stops the test if the helper missed the goal, because a shorter image would not reach the
    // end of the memory.
    ASSERT_EQ(imageLength(full), eeprom::kMaxLength);
    const QByteArray image = imageOf(full);
    SimProcess sim({QStringLiteral("--auto-on")});
    useSimulator(sim, false);
    G_Settings = full;

    ASSERT_EQ(transfer(false), 0);
    // The first 32 bytes are left out: the device keeps its own there and a write does not touch
    // them.
    EXPECT_EQ(sim.memory().mid(0x20), image.mid(0x20));

    SetDefaultSettings(G_Settings);
    ASSERT_EQ(transfer(true), 0);
    EXPECT_TRUE(engine->SettingsReplaced());
    // 4096 / 32 = 128 requests, with the device's own block at 0x00 among them.
    EXPECT_EQ(linesStartingWith(QStringLiteral("送信：RO")).size(), eeprom::kMaxLength / 32);
    EXPECT_EQ(imageOf(G_Settings).mid(0x20), image.mid(0x20));
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
}

// A read sends nothing of the record on screen, so a record that cannot be built does not stop
// it (a write keeps its refusal, see settingsThatCannotBeBuiltAreNeverSent).
TEST_F(TransferTest, aReadIsNotStoppedByARecordThatCannotBeBuilt)
{
    const QByteArray image = imageOf(sampleSettings());
    QByteArray memory(eeprom::kMaxLength, char(0xFF));
    // The replaced part has the image's size, so the memory stays 4096 bytes long and everything
    // behind the image reads as FF.
    memory.replace(0, image.size(), image);
    folder.writeBytes(QStringLiteral("device.bin"), memory);
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"),
                    folder.filePath(QStringLiteral("device.bin"))});
    useSimulator(sim, false);
    // Set only after the device's image was built, so just the record on screen is unusable.
    G_Settings.intRegularTime = 300;

    EXPECT_EQ(transfer(true), 0);
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(engine->SettingsReplaced());
    EXPECT_EQ(imageOf(G_Settings), image);
    // Without a scale of its own, the progress follows the device's length from its second block.
    ASSERT_GE(frontEnd.progress.size(), 2);
    EXPECT_EQ(frontEnd.progress[0], 0);
    // After two blocks 64 bytes are in. The first block does not hold the length, so no earlier
    // value could be measured against it.
    EXPECT_EQ(frontEnd.progress[1], CalcProgress(64, image.size()));
    EXPECT_EQ(frontEnd.progress.last(), 100);
}

struct VoiceCase
{
    const char *name;
    int length;   // the device's stored length
    qint32 shown; // every slot's length on the graph afterwards
};

class VoiceGraphAfterRead : public TransferTest, public ::testing::WithParamInterface<VoiceCase>
{
};

// The graph shows the device's voice table, read at the end of the read; an image that ends
// before the table has none, whatever the record on screen holds there.
TEST_P(VoiceGraphAfterRead, showsTheDevicesVoiceTableOrNothing)
{
    const VoiceCase c = GetParam();
    QByteArray memory(eeprom::kMaxLength, '\0');
    memory[0x20] = static_cast<char>(c.length & 0xFF);
    memory[0x21] = static_cast<char>(c.length >> 8);
    for (int k = 0; k < 16; ++k) {
        // The slots lie four to a group of 2048 bytes and 320 bytes apart within it, and each
        // voice ends 152 bytes after its slot begins. Slot 5 ends at 2048 + 320 + 152 = 2520, or
        // 0x09D8, so 0x09 goes to 0xE5 and 0xD8 to 0xF5.
        const int end = 2048 * (k / 4) + 320 * (k % 4) + 152;
        memory[0xE0 + k] = static_cast<char>(end >> 8);
        memory[0xF0 + k] = static_cast<char>(end & 0xFF);
    }
    folder.writeBytes(QStringLiteral("device.bin"), memory);
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"),
                    folder.filePath(QStringLiteral("device.bin"))});
    useSimulator(sim, false);
    // The record on screen has message codes where the voice table would lie.
    G_Settings = settingsOfImageLength(600);

    ASSERT_EQ(transfer(true), 0);
    VoiceLengths expected;
    expected.fill(c.shown);
    EXPECT_EQ(CurrentVoiceLengths(), expected);
}

// The table fills 0xE0 to 0xFF. A length of 0x100 just includes it; 0xAA ends before it, and the
// graph stays empty although the device memory holds the same table.
INSTANTIATE_TEST_SUITE_P(Lengths, VoiceGraphAfterRead,
                         ::testing::Values(VoiceCase{"tableRead", 0x100, 152},
                                           VoiceCase{"tableBeyondImage", 0xAA, 0}),
                         named::CaseName());
