// The transfer engine against the simulator's device model on ports held in memory: devices that
// stop answering, adapters pulled out and transfers cut short, with time moving only while the
// engine waits, so that a five-second silence costs no real time.
#include "ComuniStatus.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferEngine.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));
const QString kCom3 = QStringLiteral("mem/COM3");
const QString kNoReply =
    QStringLiteral("本体から応答がありません。\r\n"
                   "本体の電源とUSBケーブルを確認してから再び転送処理を行ってください。");
const QString kIncomplete =
    QStringLiteral("本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。\r\n"
                   "もう一度設定内容を転送してからご使用下さい。");

DeviceSettings siteSettings()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    s.strCenter(1) = QStringLiteral("D9");
    s.strMessage(1) = QStringLiteral("入力１が入りました");
    return s;
}

class InMemoryTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCommPorts();
        ResetDiagnostics();
        SetLogClock([] { return kNow; });
        G_DeviceVersion.clear();
        G_ModelType = model::FType;
        G_Settings = siteSettings();
        MapPorts({{3, kCom3}});
        SetComPort(3);
        SetComAuto(false);
    }
    void TearDown() override
    {
        ResetCommPorts();
        ResetDiagnostics();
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
