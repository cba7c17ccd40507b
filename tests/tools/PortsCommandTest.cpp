// cv7f-tool ports inside the test's process, on device lists made in the test: the list as the
// assignment window shows it, and --assign storing one port.
#include "Console.h"
#include "MadeUpAdapters.h"
#include "MemorySerial.h"
#include "NamedCase.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "PtyPair.h"
#include "TestFolder.h"
#include "Tool.h"
#include "ToolStartup.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The outcome of one run. out is split at newlines, and in the port list element 0 is the heading,
// so COMn is found at index n.
struct ToolRun
{
    int status = -1;
    QStringList out;
    QString err;
};

// cv7f-tool ports with the arguments, in this process, on the folder as its program folder.
ToolRun runPorts(const TestFolder &folder, const QStringList &args)
{
    // Has to exist before RunTool prints anything, and its texts are copied out before it ends
    // with this function.
    console::Capture capture;
    ToolRun result;
    result.status = RunTool(QStringList{QStringLiteral("cv7f-tool"), QStringLiteral("--program-folder"),
                                        folder.path(), QStringLiteral("ports")} +
                            args);
    result.out = capture.out.split(QLatin1Char('\n'));
    result.err = capture.err;
    return result;
}

// Gives each test a folder of its own with the data files in it, and a serial backend in memory
// that the test fills with devices.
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
            // The device is looked up under both of its names, since a port may be mapped to
            // either: the listing test denies access through kCdcById, while COM1 reaches its
            // adapter by /dev/ttyUSB0.
            backend.device(device.path);
            backend.device(device.stablePath);
        }
    }

    ToolRun run(const QStringList &args) const { return runPorts(folder, args); }

    TestFolder folder;
    comm::MemorySerialBackend backend;
};

TEST_F(PortsCommandTest, listsEachPortWithItsDevicePresenceRightAndDescription)
{
    plugIn({ftdi(), cdc()});
    backend.device(kCdcById).denyAccess(QStringLiteral("dialout"));
    // Maps one port to a device that is present but forbidden and one to a device that is not
    // there. The other seven ports keep their default, /dev/ttyUSB with the port's number less
    // one.
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, kCdcById}, {9, QStringLiteral("/dev/pts/9")}}));

    const ToolRun r = run({});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Built with the function for permission lines and the current user, so the expectation holds
    // for whoever runs the test.
    const QString line = ports::permissionLine({kCdcById}, QStringLiteral("dialout"), ports::currentUser());
    // The heading and nine ports make ten lines. A device that is absent has "-" for its access
    // right and an empty description, but the tab in front of the description stays.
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

// One row: the devices plugged in and how the line of COM2 has to begin.
struct FirstUseCase
{
    const char *name;
    QList<comm::SerialDeviceInfo> devices;
    QString com2;
};

class FirstUse : public PortsCommandTest, public ::testing::WithParamInterface<FirstUseCase>
{
};

TEST_P(FirstUse, theOnlyAdapterIsTheStoredPortsUntilAMapIsChosen)
{
    plugIn(GetParam().devices);
    // COM2 is the stored port, and no port map has been written, which is the condition for the
    // first-use rule.
    SetComPort(2);
    const ToolRun r = run({});
    ASSERT_EQ(r.status, 0);
    // Index 2 is COM2's line, so at least three lines are needed before it is read.
    ASSERT_GE(r.out.size(), 3);
    EXPECT_TRUE(r.out[2].startsWith(GetParam().com2)) << r.out[2].toStdString();
}

// With one adapter there is no doubt which is meant, and COM2 shows it with 初回 as its origin. With
// two the choice would be a guess, so COM2 keeps its default /dev/ttyUSB1, which is absent here.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstUse,
    ::testing::Values(
        FirstUseCase{
            "oneAdapter", {cdc()}, QStringLiteral("COM2\t") + kCdcById + QStringLiteral("\t初回\tあり")},
        FirstUseCase{"twoAdapters", {cdc(), ftdi()}, QStringLiteral("COM2\t/dev/ttyUSB1\t既定\tなし")}),
    named::CaseName());

// before and after tell "no map stored" (nullopt) from "a map with no entries" (an empty map); the
// two lead to different results. An empty said means that the output is not checked.
struct AssignCase
{
    const char *name;
    std::optional<QMap<int, QString>> before;
    QStringList args;
    int status;
    std::optional<QMap<int, QString>> after;
    QString said;
};

class Assign : public PortsCommandTest, public ::testing::WithParamInterface<AssignCase>
{
};

TEST_P(Assign, storesOnePortAndKeepsTheOthers)
{
    const AssignCase &c = GetParam();
    plugIn({ftdi()});
    SetComPort(1);
    // nullopt writes nothing at all, so the command meets preferences in which no map was ever
    // chosen.
    if (c.before) {
        ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), *c.before));
    }

    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    // Compares the whole map, so a lost or an added entry for another port fails too. After a
    // refused command nullopt must still be nullopt.
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), c.after);
    if (!c.said.isEmpty()) {
        EXPECT_TRUE(r.out.contains(c.said)) << r.out.join(QLatin1Char('\n')).toStdString();
    }
}

// In the first row the map exists but is empty, so only COM2 is added, and /dev/ttyUSB0 is stored
// under its by-id name. In the third there is no map: COM1 has been using the only adapter, and a
// map with COM4 alone would take it away, so both are stored. In the second, none removes COM2 and
// leaves COM3. Port 10 and a missing device end with status 3 and store nothing.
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
    named::CaseName());

// One row: a device name that must be refused and the part of the message that has to explain it.
struct RefusedCase
{
    const char *name;
    QString device;
    QString said;
};

class RefusedName : public PortsCommandTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// The name would break its line in the preferences file (and could add a preference of its own)
// or be stored as "?" in place of a character, naming another device.
TEST_P(RefusedName, isNotStoredAndTheMessageSaysWhy)
{
    const RefusedCase &c = GetParam();
    const ToolRun r = run({QStringLiteral("--assign"), QStringLiteral("2"), c.device});
    // Status 1, unlike the 3 for arguments that do not form a valid command: the command is well
    // formed, but its name cannot be stored.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    EXPECT_FALSE(r.out.join(QString()).contains(QStringLiteral("割り当てました")));
    // The folder starts without a preferences file, so its absence shows that nothing was written,
    // not even in part.
    EXPECT_FALSE(QFileInfo::exists(GetPrefsPath()));
    // The first row's name carries a section heading and IgnoreErrors=True on lines of their own;
    // written as it is, it would switch this setting on.
    EXPECT_FALSE(GetIgnoreErrors());
}

// The messages show control characters in readable form, so the name stays on one line: CR as \r,
// LF as \n, a tab as \x09. The last name has no control character, but its é does not exist in
// Shift_JIS.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    ::testing::Values(
        RefusedCase{
            "crLfAddingAPreference", QStringLiteral("/x\r[CV7設定]\r\nIgnoreErrors=True"),
            QStringLiteral("/x\\r[CV7設定]\\r\\nIgnoreErrors=True には改行などの制御文字が含まれているため、"
                           "ポートに割り当てられません。")},
        RefusedCase{"lineFeed", QStringLiteral("/dev/tty\nUSB0"),
                    QStringLiteral("/dev/tty\\nUSB0 には改行などの制御文字が含まれているため")},
        RefusedCase{"tab", QStringLiteral("/dev/tty\tUSB0"),
                    QStringLiteral("/dev/tty\\x09USB0 には改行などの制御文字が含まれているため")},
        RefusedCase{
            "outsideTheCodePage", QStringLiteral("/dev/serial/by-id/usb-Café-if00"),
            QStringLiteral("/dev/serial/by-id/usb-Café-if00 にはシフトJISで表せない文字が含まれているため、"
                           "ポートに割り当てられません。")}),
    named::CaseName());

// On the system's own devices: what is at the path decides whether the port can be used.
struct PathCase
{
    const char *name;
    // A function and not a string, because most of the paths lie in the test's own folder, which
    // does not exist yet when the rows are made.
    std::function<QString(const TestFolder &)> make;
    // Compared as the start of what follows the origin column, so it may span two columns, as
    // "あり\t可" does.
    QString present;
    QString warning; // "" for none
};

// Sets up the folder as PortsCommandTest does but has no backend in memory, so the command looks
// at real files and devices.
class AssignedPath : public ::testing::TestWithParam<PathCase>
{
protected:
    void SetUp() override
    {
        SetProgramBaseName(QString::fromLatin1(kSharedProgramName));
        folder.installDataFiles();
    }

    ToolRun run(const QStringList &args) const { return runPorts(folder, args); }

    TestFolder folder;
};

TEST_P(AssignedPath, thatIsNoSerialDeviceIsStoredWithAWarningAndListedAsUnusable)
{
    const PathCase &c = GetParam();
    const QString path = c.make(folder);
    const ToolRun assigned = run({QStringLiteral("--assign"), QStringLiteral("4"), path});
    // An unusable path is no error: the assignment is stored as given, and the warning goes to the
    // error output.
    EXPECT_EQ(assigned.status, 0);
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{4, path}}));
    // A usable path must bring no warning of any kind, so the check looks for the word that opens
    // one.
    if (c.warning.isEmpty()) {
        EXPECT_FALSE(assigned.err.contains(QStringLiteral("注意"))) << assigned.err.toStdString();
    } else {
        EXPECT_TRUE(assigned.err.contains(QStringLiteral("注意: ") + path + QStringLiteral(" は") +
                                          c.warning + QStringLiteral("。このポートは使えません。")))
            << assigned.err.toStdString();
    }

    const ToolRun listed = run({});
    // COM4's line is at index 4, behind the heading and three ports.
    ASSERT_GE(listed.out.size(), 5);
    EXPECT_TRUE(
        listed.out[4].startsWith(QStringLiteral("COM4\t") + path + QStringLiteral("\t割当\t") + c.present))
        << listed.out[4].toStdString();
    if (!c.warning.isEmpty()) {
        // For an unusable path the access right is "-", and the reason stands where the
        // description would be.
        EXPECT_TRUE(listed.out[4].endsWith(QStringLiteral("\t-\t") + c.warning))
            << listed.out[4].toStdString();
    }
}

// Each row is a different kind of thing that can be found at a path. /dev/null is the close call:
// a character device like a serial port, but no terminal. The pseudo-terminal is the one that
// passes, with an empty warning.
INSTANTIATE_TEST_SUITE_P(
    Paths, AssignedPath,
    ::testing::Values(
        PathCase{"regularFile",
                 [](const TestFolder &f) {
                     // The name begins with tty on purpose: the verdict has to come from what the
                     // file is, not from what it is called.
                     f.writeBytes(QStringLiteral("ttyFake"), "x");
                     return f.filePath(QStringLiteral("ttyFake"));
                 },
                 QStringLiteral("使用不可"), QStringLiteral("シリアル機器ではありません（通常のファイル）")},
        PathCase{"directory", [](const TestFolder &f) { return f.path(); }, QStringLiteral("使用不可"),
                 QStringLiteral("シリアル機器ではありません（ディレクトリ）")},
        PathCase{"fifo",
                 [](const TestFolder &f) {
                     // Nobody holds the other end of this pipe, so a blocking open for reading or
                     // writing alone would wait and the test would hang.
                     const QString path = f.filePath(QStringLiteral("fifo"));
                     ::mkfifo(QFile::encodeName(path).constData(), 0600);
                     return path;
                 },
                 QStringLiteral("使用不可"), QStringLiteral("シリアル機器ではありません（名前付きパイプ）")},
        PathCase{"devNull", [](const TestFolder &) { return QStringLiteral("/dev/null"); },
                 QStringLiteral("使用不可"),
                 QStringLiteral("シリアル機器ではありません（端末ではないデバイス）")},
        PathCase{"pseudoTerminal",
                 [](const TestFolder &) {
                     // The test's own terminal may be none: a pseudo-terminal made for the test.
                     static const PtyPair terminal;
                     // The pair is static so that it outlives this call: the path must still lead
                     // to a terminal when the port is assigned and again when it is listed.
                     return terminal.slavePath();
                 },
                 QStringLiteral("あり\t可"), QString()}),
    named::CaseName());

} // namespace
