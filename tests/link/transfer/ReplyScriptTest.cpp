// Replies recorded from the simulator's device model and replayed from a script: the seam the
// fuzzer drives the transfer engine through gives the same transfer as the device itself.
#include "ReplyScript.h"
#include "ComuniStatus.h"
#include "DeviceModel.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TransferEngine.h"
#include "mdlComm.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kCom3 = QStringLiteral("mem/COM3");

class ReplyScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCommPorts();
        ResetDiagnostics();
        SetLogClock([] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)); });
        G_ModelType = model::FType;
        MapPorts({{3, kCom3}});
        SetComPort(3);
        SetComAuto(false);
    }
    void TearDown() override
    {
        ResetCommPorts();
        ResetDiagnostics();
    }

    qint16 transfer(bool readMode, const std::function<void(TransferEngine &)> &prepare = {})
    {
        TransferEngine engine;
        engine.M_IsReadMode = readMode;
        if (prepare)
            prepare(engine);
        if (!engine.Prepare())
            return -99;
        const qint16 result = engine.BeginTransfer();
        engine.ClosePort();
        return result;
    }

    // Runs a transfer against the simulator's device model and records its replies as a script.
    QByteArray record(bool readMode, sim::DeviceModel &model)
    {
        comm::MemorySerialBackend ports;
        comm::MemoryDevice &device = ports.device(kCom3);
        QList<QByteArray> chunks;
        int seenOpens = 0;
        device.onWrite = [&](comm::MemoryDevice &d, const QByteArray &bytes) {
            const sim::DeviceOutput out = model.receive(bytes);
            chunks.append(out.bytes);
            d.deliver(out.bytes);
        };
        device.onIdle = [&](comm::MemoryDevice &d) {
            if (d.isOpen() && d.opens() != seenOpens) {
                seenOpens = d.opens();
                chunks.append(model.powerOn());
                d.deliver(chunks.last());
            }
        };
        EXPECT_EQ(transfer(readMode), 0);
        return ReplyScript::join(chunks);
    }

    TestFolder folder;
    ScriptedToolkit kit;
};

TEST_F(ReplyScriptTest, aRecordedReadReplaysToTheSameRecord)
{
    sim::DeviceModel model(sim::Variant::F);
    ASSERT_TRUE(model.setMemory(MemoryHolding(SiteSettings())));
    const QByteArray script = record(true, model);
    ASSERT_FALSE(script.isEmpty());
    const DeviceSettings recorded = G_Settings;

    SetDefaultSettings(G_Settings, model::FType);
    comm::MemorySerialBackend ports;
    ReplyScript replies(ports, ports.device(kCom3), script, ReplyScript::End::HangUp);
    EXPECT_EQ(transfer(true), 0);
    EXPECT_TRUE(replies.usedUp());
    EXPECT_EQ(G_Settings, recorded);
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("0312345678"));
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();

    // The fuzzer's seeds are these recordings.
    if (const QByteArray seeds = qgetenv("CV7F_WRITE_LINK_SEEDS"); !seeds.isEmpty()) {
        QFile file(QDir(QString::fromLocal8Bit(seeds)).filePath(QStringLiteral("read_site")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1, '\x01') + script); // first byte: a read, the device hangs up at the end
    }
}

TEST_F(ReplyScriptTest, aRecordedWriteReplaysWithTheSameRequests)
{
    G_Settings = SiteSettings();
    sim::DeviceModel model(sim::Variant::F);
    const QByteArray script = record(false, model);
    const QByteArray written = model.memory();

    comm::MemorySerialBackend ports;
    comm::MemoryDevice &device = ports.device(kCom3);
    ReplyScript replies(ports, device, script, ReplyScript::End::HangUp);
    EXPECT_EQ(transfer(false), 0);
    EXPECT_TRUE(replies.usedUp());
    EXPECT_TRUE(kit.boxTexts().isEmpty()) << kit.boxTexts().join(u'\n').toStdString();
    // What the engine sent, played into a fresh device model, programs it the same way.
    sim::DeviceModel again(sim::Variant::F);
    again.powerOn();
    again.receive(device.written());
    EXPECT_EQ(again.memory(), written);

    if (const QByteArray seeds = qgetenv("CV7F_WRITE_LINK_SEEDS"); !seeds.isEmpty()) {
        QFile file(QDir(QString::fromLocal8Bit(seeds)).filePath(QStringLiteral("write_fresh")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1, '\x00') + script);
    }
}

TEST_F(ReplyScriptTest, aSilentDeviceIsGivenUpOnAndAnEndedScriptHangsUp)
{
    {
        // Nothing at all: the model code never comes, and the user gives up.
        comm::MemorySerialBackend ports;
        ReplyScript replies(ports, ports.device(kCom3), QByteArray(), ReplyScript::End::Silence);
        bool gaveUp = false;
        EXPECT_EQ(transfer(true,
                           [&](TransferEngine &engine) {
                               replies.onGiveUp = [&] {
                                   gaveUp = true;
                                   engine.M_IsCanceled = true;
                               };
                           }),
                  -1);
        EXPECT_TRUE(gaveUp);
        EXPECT_LT(ports.clockMs(), 10000);
    }
    {
        // The model code, then the device goes: the line drops and the transfer fails.
        comm::MemorySerialBackend ports;
        ReplyScript replies(ports, ports.device(kCom3), ReplyScript::join({QByteArray("C1F\r")}),
                            ReplyScript::End::HangUp);
        EXPECT_EQ(transfer(true), -1);
        EXPECT_LT(ports.clockMs(), 10000);
    }
}

// A reply shorter than a block, and then nothing: the bytes that came do not end every wait at
// once, so the reply timeout comes as it would on a real line instead of the wait spinning
// forever on a clock that never moves.
TEST_F(ReplyScriptTest, aReplyCutShortEndsInTheReplyTimeout)
{
    comm::MemorySerialBackend ports;
    ReplyScript replies(ports, ports.device(kCom3),
                        ReplyScript::join({QByteArray("C1F\r"), QByteArray("123\r"), QByteArray(10, '\0')}),
                        ReplyScript::End::Silence);
    EXPECT_EQ(transfer(true), -1);
    ASSERT_EQ(kit.boxTexts().size(), 1);
    EXPECT_TRUE(kit.boxTexts()[0].startsWith(QStringLiteral("本体から応答がありません。")))
        << kit.boxTexts()[0].toStdString();
    EXPECT_GE(ports.clockMs(), TransferEngine::kReplyTimeoutMs);
    EXPECT_LT(ports.clockMs(), TransferEngine::kReplyTimeoutMs + 1000);
}

TEST(ReplyScriptChunks, lengthBytesSplitTheScriptAndACutLastChunkGivesWhatThereIs)
{
    EXPECT_EQ(ReplyScript::chunks(QByteArray("\x03"
                                             "C1F"
                                             "\x00"
                                             "\x02"
                                             "OK",
                                             8)),
              (QList<QByteArray>{"C1F", "", "OK"}));
    EXPECT_EQ(ReplyScript::chunks(QByteArray("\x05"
                                             "OK",
                                             3)),
              QList<QByteArray>{"OK"});
    EXPECT_EQ(ReplyScript::join({"C1F", "", "OK"}), QByteArray("\x03"
                                                               "C1F"
                                                               "\x00"
                                                               "\x02"
                                                               "OK",
                                                               8));
}

} // namespace
