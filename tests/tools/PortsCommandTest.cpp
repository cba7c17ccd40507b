// cv7f-tool ports inside the test's process, on device lists made in the test: the list as the
// assignment window shows it, and --assign storing one port.
#include "Console.h"
#include "MadeUpAdapters.h"
#include "MemorySerial.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "Tool.h"
#include "ToolStartup.h"
#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int status = -1;
    QStringList out;
    QString err;
};

class PortsCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramBaseName(QString::fromLatin1(kSharedProgramName));
        folder.installDataFiles();
    }

    void plugIn(const QList<comm::SerialDeviceInfo> &devices)
    {
        for (const comm::SerialDeviceInfo &device : devices) {
            backend.deviceList.append(device);
            backend.device(device.path);
            backend.device(device.stablePath);
        }
    }

    ToolRun run(const QStringList &args)
    {
        console::Capture capture;
        ToolRun result;
        result.status = RunTool(QStringList{QStringLiteral("cv7f-tool"), QStringLiteral("--program-folder"),
                                            folder.path(), QStringLiteral("ports")} +
                                args);
        result.out = capture.out.split(QLatin1Char('\n'));
        result.err = capture.err;
        return result;
    }

    TestFolder folder;
    comm::MemorySerialBackend backend;
};

TEST_F(PortsCommandTest, listsEachPortWithItsDevicePresenceRightAndDescription)
{
    plugIn({ftdi(), cdc()});
    backend.device(kCdcById).denyAccess(QStringLiteral("dialout"));
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, kCdcById}, {9, QStringLiteral("/dev/pts/9")}}));

    const ToolRun r = run({});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString line = ports::permissionLine({kCdcById}, QStringLiteral("dialout"), ports::currentUser());
    EXPECT_EQ(
        r.out.mid(0, 10),
        (QStringList{
            QStringLiteral("ポート\t割当\t由来\t接続\t権限\t説明"),
            QStringLiteral("COM1\t/dev/ttyUSB0\t既定\tあり\t可\tFT232R USB UART, FTDI, S/N A10K3, 0403:6001"),
            QStringLiteral("COM2\t/dev/ttyUSB1\t既定\tなし\t-\t"),
            QStringLiteral("COM3\t") + kCdcById +
                QStringLiteral("\t割当\tあり\t権限なし（dialout）\tCorvane CDC, 2e8a:000a"),
            QStringLiteral("COM4\t/dev/ttyUSB3\t既定\tなし\t-\t"),
            QStringLiteral("COM5\t/dev/ttyUSB4\t既定\tなし\t-\t"),
            QStringLiteral("COM6\t/dev/ttyUSB5\t既定\tなし\t-\t"),
            QStringLiteral("COM7\t/dev/ttyUSB6\t既定\tなし\t-\t"),
            QStringLiteral("COM8\t/dev/ttyUSB7\t既定\tなし\t-\t"),
            QStringLiteral("COM9\t/dev/pts/9\t割当\tなし\t-\t")}));
    // The devices present by the names --assign takes, then the remedy for the forbidden one.
    EXPECT_TRUE(r.out.contains(QStringLiteral("  ") + kFtdiById));
    EXPECT_TRUE(r.out.contains(QStringLiteral("      /dev/ttyACM0  Corvane CDC, 2e8a:000a")));
    EXPECT_TRUE(r.out.contains(line));
}

struct FirstUseCase
{
    const char *name;
    QList<comm::SerialDeviceInfo> devices;
    QString com2;
};

void PrintTo(const FirstUseCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirstUse : public PortsCommandTest, public ::testing::WithParamInterface<FirstUseCase>
{
};

TEST_P(FirstUse, theOnlyAdapterIsTheStoredPortsUntilAMapIsChosen)
{
    plugIn(GetParam().devices);
    SetComPort(2);
    const ToolRun r = run({});
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.out.size(), 3);
    EXPECT_TRUE(r.out[2].startsWith(GetParam().com2)) << r.out[2].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstUse,
    ::testing::Values(
        FirstUseCase{
            "oneAdapter", {cdc()}, QStringLiteral("COM2\t") + kCdcById + QStringLiteral("\t初回\tあり")},
        FirstUseCase{"twoAdapters", {cdc(), ftdi()}, QStringLiteral("COM2\t/dev/ttyUSB1\t既定\tなし")}),
    [](const auto &info) { return std::string(info.param.name); });

struct AssignCase
{
    const char *name;
    std::optional<QMap<int, QString>> before;
    QStringList args;
    int status;
    std::optional<QMap<int, QString>> after;
    QString said;
};

void PrintTo(const AssignCase &c, std::ostream *os)
{
    *os << c.name;
}

class Assign : public PortsCommandTest, public ::testing::WithParamInterface<AssignCase>
{
};

TEST_P(Assign, storesOnePortAndKeepsTheOthers)
{
    const AssignCase &c = GetParam();
    plugIn({ftdi()});
    SetComPort(1);
    if (c.before) {
        ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), *c.before));
    }

    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), c.after);
    if (!c.said.isEmpty()) {
        EXPECT_TRUE(r.out.contains(c.said)) << r.out.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Assign,
    ::testing::Values(
        AssignCase{"byIdNamePreferred",
                   QMap<int, QString>{},
                   {QStringLiteral("--assign"), QStringLiteral("2"), QStringLiteral("/dev/ttyUSB0")},
                   0,
                   QMap<int, QString>{{2, kFtdiById}},
                   QStringLiteral("COM2 に ") + kFtdiById + QStringLiteral(" を割り当てました。")},
        AssignCase{"noneFallsBackToTheDefault",
                   QMap<int, QString>{{2, QStringLiteral("/dev/pts/4")}, {3, QStringLiteral("/dev/pts/5")}},
                   {QStringLiteral("--assign"), QStringLiteral("2"), QStringLiteral("none")},
                   0,
                   QMap<int, QString>{{3, QStringLiteral("/dev/pts/5")}},
                   QStringLiteral("COM2 の割当を外しました（既定: /dev/ttyUSB1）。")},
        // The single adapter that COM1 has had without a map stays COM1's.
        AssignCase{"firstUseAdapterKept",
                   std::nullopt,
                   {QStringLiteral("--assign=4"), QStringLiteral("/dev/pts/9")},
                   0,
                   QMap<int, QString>{{1, kFtdiById}, {4, QStringLiteral("/dev/pts/9")}},
                   {}},
        AssignCase{"portOutOfRange",
                   std::nullopt,
                   {QStringLiteral("--assign"), QStringLiteral("10"), QStringLiteral("/dev/pts/9")},
                   3,
                   std::nullopt,
                   {}},
        AssignCase{"deviceMissing",
                   std::nullopt,
                   {QStringLiteral("--assign"), QStringLiteral("2")},
                   3,
                   std::nullopt,
                   {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
