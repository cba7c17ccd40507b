// The transfer engine against the simulator's device model on ports held in memory: devices that
// stop answering, adapters pulled out and transfers cut short, with time moving only while the
// engine waits, so that a five-second silence costs no real time.
#include "ComuniStatus.h"
#include "DeviceBackup.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferEngine.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));
const QString kCom3 = QStringLiteral("mem/COM3");
const QString kNoReply =
    QStringLiteral("本体から応答がありません。\r\n"
                   "本体の電源とUSBケーブルを確認してから再び転送処理を行ってください。");
const QString kIncomplete =
    QStringLiteral("本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。\r\n"
                   "もう一度設定内容を転送してからご使用下さい。");

class InMemoryTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartLinkTest(kNow);
        G_ModelType = model::FType;
        G_Settings = SiteSettings();
        MapPorts({{3, kCom3}});
        SetComPort(3);
        SetComAuto(false);
    }
    void TearDown() override
    {
        EndLinkTest();
    }

    qint16 transfer(bool readMode)
    {
        engine = std::make_unique<TransferEngine>(&frontEnd);
        engine->M_IsReadMode = readMode;
        if (!engine->Prepare())
            return -99;
        const qint16 result = engine->BeginTransfer();
        engine->ClosePort();
        return result;
    }

    QStringList logLines() const { return textfile::readLines(TransferLogPath()).value_or(QStringList()); }
    QStringList errorLines() const { return logLines().filter(QStringLiteral("エラー：")); }

    TestFolder folder;
    ScriptedToolkit kit;
    comm::MemorySerialBackend ports;
    MemoryDeviceLink device{ports, kCom3};
    RecordingFrontEnd frontEnd;
    std::unique_ptr<TransferEngine> engine;
};

class SilentDevice : public InMemoryTransfer, public ::testing::WithParamInterface<bool>
{
};

// Once the device has sent its model code it answers at once or not at all: a silence of five
// seconds is a line failure, whichever reply it was.
TEST_P(SilentDevice, endsTheTransferAfterFiveSecondsWithoutAReply)
{
    device.switchOnWhenOpened();
    device.model.faults().silent = true;

    EXPECT_EQ(transfer(GetParam()), -1);
    EXPECT_EQ(kit.boxTexts(), QStringList{kNoReply});
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("設定内容の転送"));
    EXPECT_EQ(errorLines(), QStringList{QStringLiteral("エラー：応答なし")});
    EXPECT_EQ(device.requests, QStringList{QStringLiteral("(silent) V")});
    // The line itself failed: the failure page keeps its cable text.
    EXPECT_TRUE(engine->FailureCause().isEmpty());
    EXPECT_FALSE(engine->WriteLeftIncomplete());
    EXPECT_GE(ports.clockMs(), TransferEngine::kReplyTimeoutMs);
    EXPECT_LT(ports.clockMs(), TransferEngine::kReplyTimeoutMs + 1000);
}

INSTANTIATE_TEST_SUITE_P(ReadAndWrite, SilentDevice, ::testing::Values(true, false));

TEST_F(InMemoryTransfer, theWaitForTheModelCodeHasNoTimeLimit)
{
    // Nobody switches the device on; the user gives up after ten minutes.
    device.port.onIdle = [this](comm::MemoryDevice &) {
        if (ports.clockMs() > 600000)
            engine->M_IsCanceled = true;
    };

    EXPECT_EQ(transfer(false), -1);
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errorLines().isEmpty());
    EXPECT_GT(ports.clockMs(), 600000);
}

TEST_F(InMemoryTransfer, aWriteStoppedAfterItChangedTheDeviceSaysTheDeviceHoldsIncompleteSettings)
{
    device.switchOnWhenOpened();
    // The user cancels once the first block has been written and verified.
    OnStepLine cancel(QStringLiteral("照合：正常"), [this] { engine->M_IsCanceled = true; });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_TRUE(engine->WriteLeftIncomplete());
    EXPECT_EQ(kit.boxTexts(), QStringList{kIncomplete});
    EXPECT_EQ(errorLines(), QStringList{QStringLiteral("エラー：書き込み途中で終了")});
    EXPECT_EQ(device.model.blocksWritten(), 1);
}

TEST_F(InMemoryTransfer, aWriteStoppedBeforeItChangedAnythingLeavesTheDeviceAsItWas)
{
    device.switchOnWhenOpened();
    OnStepLine cancel(QStringLiteral("送信：WO0020"), [this] { engine->M_IsCanceled = true; });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_FALSE(engine->WriteLeftIncomplete());
    EXPECT_TRUE(kit.boxes().isEmpty()) << kit.boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(device.model.blocksWritten(), 0);
}

TEST_F(InMemoryTransfer, aDeviceThatFallsSilentAfterAWriteIsToldOnceWithBothCauses)
{
    device.switchOnWhenOpened();
    OnStepLine silence(QStringLiteral("照合：正常"), [this] { device.model.faults().silent = true; });

    EXPECT_EQ(transfer(false), -1);
    EXPECT_EQ(kit.boxTexts(), QStringList{kNoReply + QStringLiteral("\r\n") + kIncomplete});
    EXPECT_EQ(errorLines(), (QStringList{QStringLiteral("エラー：応答なし"),
                                         QStringLiteral("エラー：書き込み途中で終了")}));
}

TEST_F(InMemoryTransfer, aDetectionPortThatFailsIsLetGoAfterOneReport)
{
    const QString com2 = QStringLiteral("mem/COM2");
    MapPorts({{2, com2}, {3, kCom3}});
    SetComAuto(true);
    comm::MemoryDevice &pulled = ports.device(com2);
    // COM2's adapter is pulled out while the tool waits; the device on COM3 is switched on a
    // while later.
    int idles = 0;
    device.port.onIdle = [&](comm::MemoryDevice &port) {
        if (++idles == 3)
            pulled.failQueries(31);
        if (idles == 50)
            port.deliver(device.model.powerOn());
    };

    EXPECT_EQ(transfer(true), 0);
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.contains(QStringLiteral("G_GetReceiveLength()のClearCommError")));
    EXPECT_FALSE(pulled.isOpen());
    EXPECT_EQ(G_CommHandle(2), -1);
    EXPECT_TRUE(logLines().contains(QStringLiteral("ポート自動検出：3")));
}

TEST_F(InMemoryTransfer, detectionEndsWhenEveryPortHasFailed)
{
    SetComAuto(true);
    int idles = 0;
    device.port.onIdle = [&](comm::MemoryDevice &port) {
        if (++idles == 3)
            port.failQueries(31);
    };

    EXPECT_EQ(transfer(false), -1);
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_TRUE(kit.boxes()[0].text.contains(QStringLiteral("G_GetReceiveLength()のClearCommError")));
    EXPECT_TRUE(
        kit.boxes()[1].text.startsWith(QStringLiteral("ポートはすべて使用中、もしくは使用できません。")));
    EXPECT_FALSE(device.port.isOpen());
}

} // namespace

// ---- The device's previous memory, kept before a write changes it ----

namespace {

int storedLength(const QByteArray &memory)
{
    return static_cast<quint8>(memory[0x21]) * 256 + static_cast<quint8>(memory[0x20]);
}

DeviceSettings otherSite()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0459876543");
    s.strCenter(1) = QStringLiteral("D3");
    s.blnRegularMail = true;
    s.intRegularTime = 24;
    s.lngCT(2) = 1500;
    return s;
}

// An older image longer than the new one: every message and destination filled in.
DeviceSettings longSite()
{
    DeviceSettings s = otherSite();
    for (int i = 1; i <= 12; ++i)
        s.strMessage(i) = QStringLiteral("入力%1の長いお知らせメッセージです").arg(i);
    for (int i = 1; i <= 6; ++i) {
        s.intTelType(i) = teltype::Voice;
        s.strTelNum(i) = QStringLiteral("0312345%1").arg(600 + i);
    }
    return s;
}

QStringList backupFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

struct PreviousMemoryCase
{
    const char *name;
    std::function<QByteArray()> memory;
    bool kept;
};

class PreviousMemory : public InMemoryTransfer, public ::testing::WithParamInterface<PreviousMemoryCase>
{
};

} // namespace

TEST_P(PreviousMemory, isKeptAsBytesAndSettingsFileBeforeTheFirstBlockChanges)
{
    const QByteArray before = GetParam().memory();
    ASSERT_TRUE(device.model.setMemory(before));
    device.switchOnWhenOpened();

    ASSERT_EQ(transfer(false), 0);
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();
    const QString backups = folder.filePath(QStringLiteral("device-backups"));
    const DeviceBackup &kept = engine->PreviousMemory();
    if (!GetParam().kept) {
        EXPECT_TRUE(kept.binPath.isEmpty());
        EXPECT_TRUE(backupFiles(backups).isEmpty());
        EXPECT_TRUE(logLines().filter(QStringLiteral("保存：")).isEmpty());
        return;
    }

    // The note beside them says which write they came before.
    EXPECT_EQ(backupFiles(backups), (QStringList{QStringLiteral("20261215-090507-7F.INI"),
                                                 QStringLiteral("20261215-090507-7F.bin"),
                                                 QStringLiteral("20261215-090507-7F.txt")}))
        << "named by the time of the write";
    EXPECT_EQ(kept.originPath, QDir(backups).filePath(QStringLiteral("20261215-090507-7F.txt")));
    EXPECT_EQ(kept.binPath, QDir(backups).filePath(QStringLiteral("20261215-090507-7F.bin")));
    QFile bin(kept.binPath);
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    EXPECT_EQ(bin.readAll(), before.left(storedLength(before)));

    // The settings file opens to the record a read from the device would have given.
    std::array<quint8, eeprom::kBufferSize> image{};
    std::copy(before.begin(), before.end(), image.begin());
    DeviceSettings fromDevice;
    SetDefaultSettings(fromDevice, model::FType);
    ASSERT_TRUE(ReadEepromImage(image, fromDevice));
    DeviceSettings opened;
    ASSERT_EQ(settingsfile::read(kept.iniPath, model::FType, opened), 0);
    EXPECT_EQ(opened, fromDevice);

    // The log names the backup before the first block is written.
    const QStringList lines = logLines();
    const qsizetype savedAt = lines.indexOf(QStringLiteral("保存：") + kept.binPath);
    ASSERT_GE(savedAt, 0);
    EXPECT_LT(savedAt, lines.indexOf(QRegularExpression(QStringLiteral("送信：WO.*"))));
    // And the device now holds the new settings.
    EXPECT_EQ(device.model.memory().mid(0x20, 0x20), MemoryHolding(SiteSettings()).mid(0x20, 0x20));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PreviousMemory,
    ::testing::Values(
        PreviousMemoryCase{"otherSettings", [] { return MemoryHolding(otherSite()); }, true},
        PreviousMemoryCase{"longerOldImageKeptWhole", [] { return MemoryHolding(longSite()); }, true},
        PreviousMemoryCase{"sameSettings", [] { return MemoryHolding(SiteSettings()); }, false},
        PreviousMemoryCase{"emptyDevice", [] { return sim::DeviceModel::erasedMemory(); }, false}),
    named::CaseName());

TEST_F(InMemoryTransfer, aLongerOldImageIsReadToItsEndBeforeAnyWrite)
{
    const QByteArray before = MemoryHolding(longSite());
    ASSERT_TRUE(device.model.setMemory(before));
    device.switchOnWhenOpened();
    ASSERT_EQ(transfer(false), 0);

    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 newLength = BuildEepromImage(SiteSettings(), image);
    ASSERT_LT(newLength, storedLength(before));
    QStringList reads;
    for (int address = 0x20; address < storedLength(before); address += 32)
        reads << QStringLiteral("RO") + BlockAddress(address);
    // The model code and version, every block up to the old length, the first block for the
    // backup, then the writes.
    const QStringList requests = device.requests.filter(QRegularExpression(QStringLiteral("^(RO|WO)")));
    ASSERT_GT(requests.size(), reads.size() + 1);
    EXPECT_EQ(requests.mid(0, reads.size()), reads);
    EXPECT_EQ(requests[reads.size()], QStringLiteral("RO0000"));
    EXPECT_TRUE(requests[reads.size() + 1].startsWith(QStringLiteral("WO")));
}

TEST_F(InMemoryTransfer, aBackupThatCannotBeWrittenStopsTheWriteBeforeTheDeviceChanges)
{
    const QByteArray before = MemoryHolding(otherSite());
    ASSERT_TRUE(device.model.setMemory(before));
    device.switchOnWhenOpened();
    // A folder that cannot be made: its parent is a file.
    folder.writeBytes(QStringLiteral("plain-file"), "x");
    engine = nullptr;
    auto prepared = std::make_unique<TransferEngine>(&frontEnd);
    prepared->SetBackupFolder(folder.filePath(QStringLiteral("plain-file/device-backups")));
    prepared->M_IsReadMode = false;
    ASSERT_TRUE(prepared->Prepare());
    EXPECT_EQ(prepared->BeginTransfer(), -1);
    prepared->ClosePort();

    EXPECT_EQ(device.model.memory(), before);
    EXPECT_EQ(device.model.blocksWritten(), 0);
    EXPECT_TRUE(device.requests.filter(QRegularExpression(QStringLiteral("^WO"))).isEmpty());
    ASSERT_EQ(kit.boxTexts().size(), 1);
    EXPECT_TRUE(kit.boxTexts()[0].contains(
        QStringLiteral("書き込む前の本体の設定を保存できないため、本体には何も書き込んでいません。")))
        << kit.boxTexts()[0].toStdString();
    EXPECT_TRUE(kit.boxTexts()[0].contains(QStringLiteral("plain-file"))) << "the box says where";
    EXPECT_FALSE(prepared->WriteLeftIncomplete());
    EXPECT_EQ(prepared->FailureCause(), QStringLiteral("本体の設定を保存できませんでした。"));
    EXPECT_EQ(errorLines(), QStringList{QStringLiteral("エラー：本体設定の保存")});
}

TEST(DeviceBackupFiles, aSecondBackupInTheSameSecondGetsItsOwnName)
{
    TestFolder folder;
    std::array<quint8, eeprom::kBufferSize> memory{};
    const qint32 length = BuildEepromImage(otherSite(), memory);
    const QString where = folder.filePath(QStringLiteral("b"));
    const auto first = SaveDeviceBackup(memory, length, model::AType, kNow, where);
    const auto second = SaveDeviceBackup(memory, length, model::AType, kNow, where);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->binPath.endsWith(QStringLiteral("/20261215-090507-7A.bin")));
    EXPECT_TRUE(second->binPath.endsWith(QStringLiteral("/20261215-090507-7A-2.bin")));
    EXPECT_TRUE(second->iniPath.endsWith(QStringLiteral("/20261215-090507-7A-2.INI")));

    // Memory the reader rejects is kept as bytes only.
    std::array<quint8, eeprom::kBufferSize> broken = memory;
    broken[eeprom::kMessageAt] = 0xFF;
    broken[eeprom::kMessageAt + 1] = 0x7F;
    const auto third = SaveDeviceBackup(broken, length, model::AType, kNow, where);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->iniPath.isEmpty());
    EXPECT_TRUE(QFile::exists(third->binPath));
}

// A write cut short after the device's settings were kept: the box that says the device holds
// incomplete settings names the file that puts them back.
namespace {

struct CutShortCase
{
    const char *name;
    std::function<void(InMemoryTransfer *, MemoryDeviceLink &, std::unique_ptr<TransferEngine> &)> cut;
    QString before; // the box's text ahead of the incomplete-settings text
};

class WriteCutShortAfterBackup : public InMemoryTransfer, public ::testing::WithParamInterface<CutShortCase>
{
};

} // namespace

TEST_P(WriteCutShortAfterBackup, namesThePreviousSettingsInItsBox)
{
    ASSERT_TRUE(device.model.setMemory(MemoryHolding(otherSite())));
    device.switchOnWhenOpened();
    OnStepLine cut(QStringLiteral("照合：正常"), [this] { GetParam().cut(this, device, engine); });

    EXPECT_EQ(transfer(false), -1);
    ASSERT_TRUE(engine->WriteLeftIncomplete());
    const QString kept =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("device-backups/20261215-090507-7F.INI")));
    EXPECT_EQ(
        kit.boxTexts(),
        QStringList{GetParam().before + kIncomplete + QStringLiteral("\r\n書き込む前の本体の設定は ") + kept +
                    QStringLiteral(" に保存しました。\r\n"
                                   "元の設定に戻すときは、このファイルを開いて設定内容を転送して下さい。")});
    EXPECT_TRUE(QFile::exists(kept));
}

INSTANTIATE_TEST_SUITE_P(Ways, WriteCutShortAfterBackup,
                         ::testing::Values(CutShortCase{"cancelled",
                                                        [](InMemoryTransfer *, MemoryDeviceLink &,
                                                           std::unique_ptr<TransferEngine> &engine) {
                                                            engine->M_IsCanceled = true;
                                                        },
                                                        QString()},
                                           CutShortCase{"deviceFallsSilent",
                                                        [](InMemoryTransfer *, MemoryDeviceLink &device,
                                                           std::unique_ptr<TransferEngine> &) {
                                                            device.model.faults().silent = true;
                                                        },
                                                        kNoReply + QStringLiteral("\r\n")}),
                         named::CaseName());

TEST(DeviceBackupFiles, areListedNewestFirstAsPairsLeavingOtherFilesOut)
{
    TestFolder folder;
    const QString where = folder.filePath(QStringLiteral("device-backups"));
    ASSERT_TRUE(QDir().mkpath(where));
    for (const char *name :
         {"20261215-090507-7F.bin", "20261215-090507-7F.INI", "20261215-090507-7F-2.bin",
          "20261215-090507-7F-2.INI", "20270101-000001-7A.bin", "20251231-235959-7F.bin",
          "20251231-235959-7F.INI", "notes.txt", "20261215-090507-7X.bin", "20261315-090507-7F.INI"})
        folder.writeBytes(QStringLiteral("device-backups/") + QString::fromLatin1(name), "x");
    ASSERT_TRUE(QDir(where).mkdir(QStringLiteral("20261216-090507-7F.INI")));

    QStringList listed;
    for (const KeptBackup &b : ListDeviceBackups(where))
        listed << b.when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char(' ') +
                      model::productName(b.modelType) + QLatin1Char(' ') + QFileInfo(b.binPath).fileName() +
                      QLatin1Char(' ') + QFileInfo(b.iniPath).fileName();
    EXPECT_EQ(
        listed,
        (QStringList{
            QStringLiteral("20270101-000001 Corvane 7A 20270101-000001-7A.bin "),
            QStringLiteral("20261215-090507 Corvane 7F 20261215-090507-7F-2.bin 20261215-090507-7F-2.INI"),
            QStringLiteral("20261215-090507 Corvane 7F 20261215-090507-7F.bin 20261215-090507-7F.INI"),
            QStringLiteral("20251231-235959 Corvane 7F 20251231-235959-7F.bin 20251231-235959-7F.INI"),
        }));
    EXPECT_TRUE(ListDeviceBackups(folder.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(DeviceBackupFiles, aFileIsInTheBackupFolderWhicheverPathReachesIt)
{
    TestFolder folder;
    const QString where = folder.filePath(QStringLiteral("device-backups"));
    ASSERT_TRUE(QDir().mkpath(where));
    ASSERT_TRUE(QFile::link(where, folder.filePath(QStringLiteral("link"))));
    EXPECT_TRUE(IsInDeviceBackupFolder(where + QStringLiteral("/a.INI"), where));
    EXPECT_TRUE(IsInDeviceBackupFolder(folder.filePath(QStringLiteral("link/a.INI")), where));
    EXPECT_TRUE(IsInDeviceBackupFolder(folder.filePath(QStringLiteral("x/../device-backups/a.INI")), where));
    EXPECT_FALSE(IsInDeviceBackupFolder(folder.filePath(QStringLiteral("a.INI")), where));
    EXPECT_FALSE(IsInDeviceBackupFolder(where + QStringLiteral("/sub/a.INI"), where));
    EXPECT_FALSE(IsInDeviceBackupFolder(QString(), where));
}

// ---- A line that goes down while the engine waits for the device ----

namespace {

struct LineLostCase
{
    const char *name;
    bool readMode;
    // Sets the device up to hang up; it holds other settings than the ones written.
    std::function<void(MemoryDeviceLink &device, comm::MemorySerialBackend &ports)> setUp;
    QStringList errors;
};

class LineLost : public InMemoryTransfer, public ::testing::WithParamInterface<LineLostCase>
{
};

} // namespace

TEST_P(LineLost, isLoggedAndToldAtTheBottomWhateverTheTransferWasWaitingFor)
{
    ASSERT_TRUE(device.model.setMemory(MemoryHolding(otherSite())));
    GetParam().setUp(device, ports);

    EXPECT_EQ(transfer(GetParam().readMode), -1);
    EXPECT_EQ(errorLines(), GetParam().errors);
    const auto told = std::find_if(frontEnd.bottom.begin(), frontEnd.bottom.end(), [](const auto &m) {
        return m.text == QStringLiteral("本体との接続が切れました。") && m.colour == LinkColour::Red;
    });
    EXPECT_NE(told, frontEnd.bottom.end());
    // The window's failure page keeps its text for failures of the line.
    EXPECT_TRUE(engine->FailureCause().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LineLost,
    ::testing::Values(LineLostCase{"forTheModelCode",
                                   false,
                                   [](MemoryDeviceLink &device, comm::MemorySerialBackend &ports) {
                                       // Nobody switches the device on; its line goes after a while.
                                       device.port.onIdle = [&ports](comm::MemoryDevice &port) {
                                           if (ports.clockMs() > 2000)
                                               port.hangUp();
                                       };
                                   },
                                   {QStringLiteral("エラー：接続断")}},
                      LineLostCase{"forABlockOfARead",
                                   true,
                                   [](MemoryDeviceLink &device, comm::MemorySerialBackend &) {
                                       device.switchOnWhenOpened();
                                       device.model.faults().hangUpAfterBlocks = 3;
                                   },
                                   {QStringLiteral("エラー：接続断")}},
                      // The previous settings have been kept by then, and nothing was written.
                      LineLostCase{"forTheFirstWriteAcknowledgement",
                                   false,
                                   [](MemoryDeviceLink &device, comm::MemorySerialBackend &) {
                                       device.switchOnWhenOpened();
                                       device.model.faults().hangUpAfterWrites = 0;
                                   },
                                   {QStringLiteral("エラー：接続断")}},
                      LineLostCase{
                          "afterABlockWasWritten",
                          false,
                          [](MemoryDeviceLink &device, comm::MemorySerialBackend &) {
                              device.switchOnWhenOpened();
                              device.model.faults().hangUpAfterWrites = 1;
                          },
                          {QStringLiteral("エラー：接続断"), QStringLiteral("エラー：書き込み途中で終了")}}),
    named::CaseName());

TEST_F(InMemoryTransfer, aReadOfADeviceLongerThanTheRecordOnScreenNeverMovesTheProgressBack)
{
    ASSERT_TRUE(device.model.setMemory(MemoryHolding(longSite())));
    device.switchOnWhenOpened();
    // The record on screen gives the first blocks a scale: a short image, until the device's own
    // length is known.
    SetDefaultSettings(G_Settings, model::FType);

    ASSERT_EQ(transfer(true), 0);
    QStringList shown;
    for (int percent : frontEnd.progress)
        shown << QString::number(percent);
    EXPECT_TRUE(std::is_sorted(frontEnd.progress.begin(), frontEnd.progress.end()))
        << shown.join(u' ').toStdString();
    ASSERT_FALSE(frontEnd.progress.isEmpty());
    EXPECT_EQ(frontEnd.progress.last(), 100);
}

// On a real line a reply comes a byte a millisecond. The engine looks at the port when a reply
// begins and then once it can be complete, not at every byte: a batch of devices at once would
// otherwise keep a processor busy doing nothing. Nor may that make a transfer slower than its line.
TEST_F(InMemoryTransfer, aReplyComingAtTheLinesSpeedIsTakenInWithAFewWakeUpsAndNoDelay)
{
    const QByteArray memory = MemoryHolding(longSite());
    ASSERT_TRUE(device.model.setMemory(memory));
    device.port.msPerByte = 1;
    device.switchOnWhenOpened();

    ASSERT_EQ(transfer(true), 0);
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();
    std::array<quint8, eeprom::kBufferSize> image{};
    std::copy(memory.begin(), memory.end(), image.begin());
    DeviceSettings fromDevice;
    SetDefaultSettings(fromDevice, model::FType);
    ASSERT_TRUE(ReadEepromImage(image, fromDevice));
    EXPECT_EQ(G_Settings, fromDevice);

    const qsizetype blocks = device.requests.filter(QRegularExpression(QStringLiteral("^RO"))).size();
    ASSERT_GT(blocks, 10);
    // The model code and the version come as lines, read as they come; each block of 32 bytes
    // costs a wake-up for its first byte and about one more for the rest.
    EXPECT_LE(ports.waits(), 4 * blocks + 40) << blocks << " blocks";
    // Every byte of the blocks had to cross the line; the engine lost no more than a tenth on top.
    EXPECT_LE(ports.clockMs(), (blocks * 32 + 40) * 11 / 10) << blocks << " blocks";
}

namespace {

struct ReplyTimingCase
{
    const char *name;
    bool readMode;
    QByteArray request; // the start of the requests whose replies are timed; "" for every one
};

class ReplyOnASlowLine : public InMemoryTransfer, public ::testing::WithParamInterface<ReplyTimingCase>
{
};

} // namespace

// A reply is complete when its last byte has come, and the transfer goes on from that moment: a
// wait that sleeps on past it makes every block of a transfer slower than its line.
TEST_P(ReplyOnASlowLine, isTakenInTheMomentItsLastByteComes)
{
    ASSERT_TRUE(device.model.setMemory(MemoryHolding(longSite())));
    device.port.msPerByte = 1;
    device.switchOnWhenOpened();
    struct Exchange
    {
        QByteArray request;
        qint64 sentMs;
        qsizetype replyBytes;
    };
    QList<Exchange> exchanges;
    auto answer = device.port.onWrite;
    device.port.onWrite = [&](comm::MemoryDevice &port, const QByteArray &bytes) {
        const qsizetype before = port.onTheLine();
        answer(port, bytes);
        exchanges.append({bytes, ports.clockMs(), port.onTheLine() - before});
    };

    ASSERT_EQ(transfer(GetParam().readMode), 0);
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();
    int timed = 0;
    for (qsizetype i = 0; i + 1 < exchanges.size(); ++i) {
        const Exchange &e = exchanges[i];
        if (e.replyBytes == 0 || !e.request.startsWith(GetParam().request))
            continue;
        ++timed;
        // The line was idle when the request went out: the reply's last byte came this much later,
        // and the next request goes out then.
        EXPECT_EQ(exchanges[i + 1].sentMs, e.sentMs + e.replyBytes * device.port.msPerByte)
            << "reply to " << e.request.trimmed().toStdString() << " (" << e.replyBytes << " bytes)";
    }
    EXPECT_GT(timed, 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyOnASlowLine,
                         ::testing::Values(ReplyTimingCase{"theVersion", true, QByteArrayLiteral("V\r")},
                                           ReplyTimingCase{"theBlocksOfARead", true, QByteArrayLiteral("RO")},
                                           ReplyTimingCase{"everyReplyOfAWrite", false, QByteArray()}),
                         named::CaseName());

namespace {

struct ModelCodeCase
{
    const char *name;
    bool requestHeard; // the device answers the request after its code, or never saw it
};

class ModelCodeForTheVersion : public InMemoryTransfer, public ::testing::WithParamInterface<ModelCodeCase>
{
};

} // namespace

// A model code where the version was awaited is no version: the device was switched on again
// while the request went out, or its first code came late (a busy machine with many devices).
TEST_P(ModelCodeForTheVersion, isTakenForADeviceSwitchedOnAndTheWriteGoesOn)
{
    device.switchOnWhenOpened();
    auto answer = device.port.onWrite;
    bool first = true;
    device.port.onWrite = [&](comm::MemoryDevice &port, const QByteArray &bytes) {
        if (first && bytes == QByteArrayLiteral("V\r")) {
            first = false;
            port.deliver(device.model.powerOn());
            if (!GetParam().requestHeard)
                return;
        }
        answer(port, bytes);
    };

    ASSERT_EQ(transfer(false), 0);
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(engine->FailureCause().isEmpty()) << engine->FailureCause().toStdString();
    EXPECT_EQ(device.model.memory().mid(0x20, 0x20), MemoryHolding(SiteSettings()).mid(0x20, 0x20));
    // The request goes again only when the device never heard it: the device answers one
    // request once, and no second answer is left over to be taken for a block.
    EXPECT_EQ(device.requests.filter(QRegularExpression(QStringLiteral("^V$"))).size(), 1);
    EXPECT_EQ(logLines().filter(QStringLiteral("送信：V")).size(), GetParam().requestHeard ? 1 : 2);
    EXPECT_EQ(logLines().filter(QStringLiteral("受信：C1F")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelCodeForTheVersion,
                         ::testing::Values(ModelCodeCase{"codeCameLate", true},
                                           ModelCodeCase{"switchedOnAnew", false}),
                         named::CaseName());

namespace {

class CutModelCode : public InMemoryTransfer, public ::testing::WithParamInterface<bool>
{
};

} // namespace

// The port's queue is cleared once it is open; a code on its way by then loses its start. What is
// left ends in a CR and is no code: the wait goes on for the device switched on once more, rather
// than for a fourth byte that never comes or a code read across the piece.
TEST_P(CutModelCode, isPassedOverAndTheNextCodeTaken)
{
    SetComAuto(GetParam());
    int idles = 0;
    device.port.onIdle = [&](comm::MemoryDevice &port) {
        ++idles;
        if (idles == 3)
            port.deliver(QByteArrayLiteral("1F\r"));
        if (idles == 20)
            port.deliver(device.model.powerOn());
    };

    ASSERT_EQ(transfer(false), 0);
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
    EXPECT_EQ(device.model.memory().mid(0x20, 0x20), MemoryHolding(SiteSettings()).mid(0x20, 0x20));
}

INSTANTIATE_TEST_SUITE_P(FixedPortAndDetection, CutModelCode, ::testing::Bool());
