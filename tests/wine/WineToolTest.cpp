// cv7f-tool.exe, the Windows build, under Wine against the device simulator. Wine's COM7 is a link
// to the simulator's pseudo-terminal ($WINEPREFIX/dosdevices/com7), so the program goes through
// its Win32 serial layer (\\.\COM7, the DCB, the time-outs) as on a Windows laptop. Each transfer
// is made again by the Linux build against a simulator of its own, and the two must agree: the
// device's memory, the file received, the status and what the tool says.
//
// Run by scripts/windows.sh --test, which names the Windows build (CV7F_WINDOWS_BIN), the Wine
// loader (CV7F_WINE) and the prefix (WINEPREFIX), and holds the prefix's lock.
#include "CliTestSupport.h"

#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "PrintQString.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kPort = 7;
const QString kPortText = QString::number(kPort);
const QString kLineLost = QStringLiteral("本体との接続が切れました。");

// Wine sees the Linux file system as drive Z:.
QString windowsPath(const QString &linuxPath)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(linuxPath).replace(u'/', u'\\');
}

QByteArray memoryWith(const QByteArray &image)
{
    QByteArray memory(eeprom::kMaxLength, char(0xFF));
    memory.replace(0, image.size(), image);
    return memory;
}

// A switched-on device holding the memory, in a file of its own (the simulator saves into it).
QStringList deviceHolding(const TestFolder &folder, const QString &name, const QByteArray &memory)
{
    folder.writeBytes(name, memory);
    return {QStringLiteral("--auto-on"), QStringLiteral("--memory"), folder.filePath(name)};
}

class WineTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_loader.isEmpty() || m_windowsBin.isEmpty() || m_prefix.isEmpty())
            << "run by scripts/windows.sh --test: CV7F_WINE, CV7F_WINDOWS_BIN and WINEPREFIX name the build";
        PrepareProgramFolder(folder);
        ASSERT_TRUE(m_windowsFolder.isValid());
        ASSERT_TRUE(QFile::copy(m_windowsBin + QStringLiteral("/DEFAULT.CFG"), windowsFolderFile(QStringLiteral("DEFAULT.CFG"))));
    }

    void TearDown() override { QFile::remove(comLink()); }

    QString comLink() const { return m_prefix + QStringLiteral("/dosdevices/com") + kPortText; }

    // The simulator as Windows' COM7.
    void plugInWindows(const SimProcess &sim)
    {
        QFile::remove(comLink());
        ASSERT_TRUE(QFile::link(sim.linkPath(), comLink()));
    }

    // The simulator as the Linux build's COM7, through its port map.
    void plugInLinux(const SimProcess &sim) { MapPorts({{kPort, sim.linkPath()}}); }

    QString windowsFolderFile(const QString &name) const { return m_windowsFolder.filePath(name); }

    // cv7f-tool.exe with the Windows program folder; paths in arguments are given as Linux paths
    // and passed as Wine's.
    ToolProcess *startWindows(const QStringList &arguments)
    {
        QStringList command{m_windowsBin + QStringLiteral("/cv7f-tool.exe"), QStringLiteral("--program-folder"),
                            windowsPath(m_windowsFolder.path())};
        for (const QString &argument : arguments)
            command << (argument.startsWith(u'/') ? windowsPath(argument) : argument);
        m_running.emplace(m_loader, command);
        return &*m_running;
    }

    ToolResult runWindows(const QStringList &arguments) { return startWindows(arguments)->finish(); }

    // What the two builds say, line by line, as far as it does not depend on the system: without
    // the transfer log's date line (the minute may turn between the runs), with Windows' line ends
    // as Linux's, each program folder as "<folder>" with "/" between the names that follow, and
    // the time in a backup's name as "<time>".
    QStringList comparable(const QString &text) const
    {
        QString plain = QString(text).remove(u'\r');
        plain.replace(windowsPath(m_windowsFolder.path()), QStringLiteral("<folder>"));
        plain.replace(folder.path(), QStringLiteral("<folder>"));
        QStringList lines = plain.split(u'\n');
        lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("日時：")); });
        static const QRegularExpression time(QStringLiteral("\\d{8}-\\d{6}"));
        for (QString &line : lines) {
            if (line.contains(QStringLiteral("<folder>\\")))
                line.replace(u'\\', u'/');
            line.replace(time, QStringLiteral("<time>"));
        }
        return lines;
    }

    TestFolder folder;

private:
    QString m_loader = qEnvironmentVariable("CV7F_WINE");
    QString m_windowsBin = qEnvironmentVariable("CV7F_WINDOWS_BIN");
    QString m_prefix = qEnvironmentVariable("WINEPREFIX");
    QTemporaryDir m_windowsFolder;
    std::optional<ToolProcess> m_running;
};

} // namespace

TEST_F(WineTool, sendOfAFullLengthFile_leavesTheMemoryTheLinuxBuildLeaves)
{
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), FullLengthSettings(model::FType));
    const QByteArray image = WizardImageOf(WindowRecordOf(path));
    ASSERT_GT(image.size(), 0x20 + 24 * 32) << "a write of many blocks";

    SimProcess windowsDevice({QStringLiteral("--auto-on")});
    ASSERT_TRUE(windowsDevice.isReady());
    plugInWindows(windowsDevice);
    const ToolResult onWindows = runWindows({QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(onWindows.finished);
    ASSERT_EQ(onWindows.status, 0) << onWindows.err.toStdString();

    SimProcess linuxDevice({QStringLiteral("--auto-on")});
    ASSERT_TRUE(linuxDevice.isReady());
    plugInLinux(linuxDevice);
    const ToolResult onLinux = RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(onLinux.status, 0) << onLinux.err.toStdString();

    EXPECT_EQ(windowsDevice.memory().mid(0x20, image.size() - 0x20), image.mid(0x20));
    EXPECT_EQ(windowsDevice.memory(), linuxDevice.memory());
    EXPECT_EQ(windowsDevice.blocksWritten(), linuxDevice.blocksWritten());
    EXPECT_EQ(comparable(onWindows.out), comparable(onLinux.out));
    EXPECT_EQ(comparable(onWindows.err), comparable(onLinux.err));
}

TEST_F(WineTool, receive_givesTheSettingsFileTheLinuxBuildGives)
{
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), FullLengthSettings(model::FType));
    const QByteArray image = WizardImageOf(WindowRecordOf(path));
    const QByteArray memory = memoryWith(image);

    SimProcess windowsDevice(deviceHolding(folder, QStringLiteral("windows.bin"), memory));
    ASSERT_TRUE(windowsDevice.isReady());
    plugInWindows(windowsDevice);
    const QString windowsFile = windowsFolderFile(QStringLiteral("back.ini"));
    const ToolResult onWindows = runWindows({QStringLiteral("receive"), windowsFile, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(onWindows.status, 0) << onWindows.err.toStdString();
    SimProcess linuxDevice(deviceHolding(folder, QStringLiteral("linux.bin"), memory));
    ASSERT_TRUE(linuxDevice.isReady());
    plugInLinux(linuxDevice);
    const QString linuxFile = folder.filePath(QStringLiteral("back.ini"));
    const ToolResult onLinux = RunTool(folder, {QStringLiteral("receive"), linuxFile, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(onLinux.status, 0) << onLinux.err.toStdString();

    QFile windowsBytes(windowsFile), linuxBytes(linuxFile);
    ASSERT_TRUE(windowsBytes.open(QIODevice::ReadOnly) && linuxBytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(windowsBytes.readAll(), linuxBytes.readAll());
    EXPECT_EQ(WizardImageOf(WindowRecordOf(windowsFile)), image);
    EXPECT_EQ(comparable(onWindows.out), comparable(onLinux.out));
}

TEST_F(WineTool, verify_saysSameAndDifferentWithTheStatusesOfTheLinuxBuild)
{
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    DeviceSettings other = SendableSettings(model::FType);
    other.strTelNum(1) = QStringLiteral("0459876543");
    const QString otherPath = WriteSettings(folder, QStringLiteral("other.ini"), other);
    SimProcess device(deviceHolding(folder, QStringLiteral("memory.bin"), memoryWith(WizardImageOf(WindowRecordOf(path)))));
    ASSERT_TRUE(device.isReady());
    plugInWindows(device);
    plugInLinux(device);
    for (const auto &[file, status] : {std::pair{path, 0}, std::pair{otherPath, 1}}) {
        const QStringList verify{QStringLiteral("verify"), file, QStringLiteral("--port"), kPortText};
        const ToolResult onWindows = runWindows(verify);
        const ToolResult onLinux = RunTool(folder, verify);
        ASSERT_TRUE(onWindows.finished);
        EXPECT_EQ(onWindows.status, status) << onWindows.err.toStdString();
        EXPECT_EQ(onLinux.status, status) << onLinux.err.toStdString();
        EXPECT_EQ(comparable(onWindows.out), comparable(onLinux.out));
    }
    EXPECT_EQ(device.blocksWritten(), 0);
}

TEST_F(WineTool, aLineThatHangsUpInTheMiddleOfAWrite_isReportedAsTheLinuxBuildReportsIt)
{
    DeviceSettings held = SendableSettings(model::FType);
    held.strTelNum(1) = QStringLiteral("0459876543");
    const QByteArray memory =
        memoryWith(WizardImageOf(WindowRecordOf(WriteSettings(folder, QStringLiteral("held.ini"), held))));
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), FullLengthSettings(model::FType));
    const QStringList send{QStringLiteral("send"), path, QStringLiteral("--port"), kPortText};

    SimProcess windowsDevice(deviceHolding(folder, QStringLiteral("windows.bin"), memory));
    ASSERT_TRUE(windowsDevice.isReady());
    ASSERT_TRUE(windowsDevice.command(QStringLiteral("fault hangup-after-writes 3")).startsWith(QLatin1String("OK")));
    plugInWindows(windowsDevice);
    const ToolResult onWindows = runWindows(send);
    ASSERT_TRUE(onWindows.finished);

    SimProcess linuxDevice(deviceHolding(folder, QStringLiteral("linux.bin"), memory));
    ASSERT_TRUE(linuxDevice.isReady());
    ASSERT_TRUE(linuxDevice.command(QStringLiteral("fault hangup-after-writes 3")).startsWith(QLatin1String("OK")));
    plugInLinux(linuxDevice);
    const ToolResult onLinux = RunTool(folder, send);

    EXPECT_EQ(onWindows.status, 1);
    EXPECT_EQ(onLinux.status, 1);
    EXPECT_TRUE(onWindows.err.contains(kLineLost)) << onWindows.err.toStdString();
    // Windows' port is a COM port, whose ClearCommError fails once the line is gone, and the
    // system log says so, as it does for an adapter pulled out of a Linux machine; the Linux
    // build's pseudo-terminal just has nothing more to deliver. Apart from that line the two
    // builds say the same.
    QStringList windowsSays = comparable(onWindows.err);
    EXPECT_EQ(windowsSays.removeIf([](const QString &line) { return line.contains(QStringLiteral("ClearCommError")); }), 1)
        << onWindows.err.toStdString();
    EXPECT_EQ(windowsSays, comparable(onLinux.err));
    EXPECT_EQ(comparable(onWindows.out), comparable(onLinux.out));
    EXPECT_EQ(windowsDevice.blocksWritten(), 3);
    EXPECT_EQ(windowsDevice.memory(), linuxDevice.memory());
}

// Wine turns SIGINT into the console's Ctrl+C event, as pressing Ctrl+C in a Windows console does.
TEST_F(WineTool, ctrlCWhileWaitingForTheDevice_cancelsAndFreesThePort)
{
    SimProcess device; // switched off: the tool waits for the model code
    ASSERT_TRUE(device.isReady());
    plugInWindows(device);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QStringList send{QStringLiteral("send"), path, QStringLiteral("--port"), kPortText};

    ToolProcess *tool = startWindows(send);
    ASSERT_TRUE(tool->waitForText(QStringLiteral("受信：機種ｺｰﾄﾞ待ち")));
    tool->interrupt();
    const ToolResult result = tool->finish();
    ASSERT_TRUE(result.finished) << "the tool ends by itself";
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("転送を中止しました。"))) << result.err.toStdString();
    const QStringList log = comparable(result.out);
    EXPECT_TRUE(log.contains(QStringLiteral("ポートクローズ：成功"))) << result.out.toStdString();
    EXPECT_EQ(device.blocksWritten(), 0);

    // The port is free again: the next send reaches the device once it is switched on.
    ASSERT_TRUE(device.command(QStringLiteral("on")).startsWith(QLatin1String("OK")));
    EXPECT_EQ(runWindows(send).status, 0);
}
