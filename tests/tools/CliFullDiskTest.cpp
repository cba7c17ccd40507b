// cv7f-tool on a full disk and with outputs that are no regular files: every command that writes
// says it failed and leaves each earlier file byte for byte; a device write whose backup cannot be
// kept does not start.
#include "CliTestSupport.h"

#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "SmallDisk.h"
#include "TestFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString kDiskFull = QStringLiteral("ディスクに十分な空き領域がありません。");
const QByteArray kOldSettings = "[設定]\r\n電話番号1=0120000000\r\n";
const QByteArray kOldBackup = "[設定]\r\n電話番号1=0312345678\r\n";

// A program folder on a small disk of its own, with the files of the commands written before the
// disk fills.
class CliFullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        PrepareProgramFolder(folder);
        site = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
        folder.writeBytes(QStringLiteral("kept.ini"), kOldSettings);
        folder.writeBytes(QStringLiteral("backup.ini"), kOldBackup);
    }

    // Everything the test wrote, as it was before the command ran.
    void expectUnchanged(const QString &name, const QByteArray &before) const
    {
        EXPECT_EQ(folder.readBytes(name), before) << name.toStdString();
    }

    TestFolder folder;
    SmallDisk disk{1024 * 1024, folder.path()};
    QString site;
};

TEST_F(CliFullDisk, imageAndDecodeSayTheDiskIsFullAndKeepTheEarlierFiles)
{
    const QByteArray image = WizardImageOf(WindowRecordOf(site));
    folder.writeBytes(QStringLiteral("site.bin"), image);
    folder.writeBytes(QStringLiteral("out.bin"), "earlier image");
    disk.fill();

    const ToolResult imaged =
        RunTool(folder, {QStringLiteral("image"), site, QStringLiteral("-o"), folder.filePath(QStringLiteral("out.bin"))});
    EXPECT_EQ(imaged.status, 1);
    EXPECT_TRUE(imaged.err.contains(kDiskFull)) << imaged.err.toStdString();
    expectUnchanged(QStringLiteral("out.bin"), "earlier image");

    const ToolResult decoded =
        RunTool(folder, {QStringLiteral("decode"), folder.filePath(QStringLiteral("site.bin")), QStringLiteral("-o"),
                         folder.filePath(QStringLiteral("kept.ini")), QStringLiteral("--force")});
    EXPECT_EQ(decoded.status, 1);
    EXPECT_TRUE(decoded.err.contains(kDiskFull)) << decoded.err.toStdString();
    expectUnchanged(QStringLiteral("kept.ini"), kOldSettings);
    expectUnchanged(QStringLiteral("backup.ini"), kOldBackup);
}

TEST_F(CliFullDisk, receiveAndTheAssignmentKeepTheEarlierFiles)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    ASSERT_EQ(RunTool(folder, {QStringLiteral("send"), site, QStringLiteral("--port"), QStringLiteral("3")}).status, 0);
    const QByteArray preferences = folder.readBytes(QStringLiteral("cv7f.CFG"));
    disk.fill();

    const ToolResult received = RunTool(folder, {QStringLiteral("receive"), folder.filePath(QStringLiteral("kept.ini")),
                                                 QStringLiteral("--port"), QStringLiteral("3"), QStringLiteral("--force")});
    EXPECT_EQ(received.status, 1);
    EXPECT_TRUE(received.err.contains(kDiskFull)) << received.err.toStdString();
    expectUnchanged(QStringLiteral("kept.ini"), kOldSettings);
    expectUnchanged(QStringLiteral("backup.ini"), kOldBackup);

    const ToolResult assigned =
        RunTool(folder, {QStringLiteral("ports"), QStringLiteral("--assign"), QStringLiteral("5"), sim.linkPath()});
    EXPECT_EQ(assigned.status, 1);
    EXPECT_TRUE(assigned.err.contains(kDiskFull)) << assigned.err.toStdString();
    expectUnchanged(QStringLiteral("cv7f.CFG"), preferences);
}

// The device's settings are saved before its first block changes: without room for them, the
// device is not written.
TEST_F(CliFullDisk, aSendWhoseBackupCannotBeKeptLeavesTheDeviceUntouched)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    ASSERT_EQ(RunTool(folder, {QStringLiteral("send"), site, QStringLiteral("--port"), QStringLiteral("3")}).status, 0);
    DeviceSettings other = SendableSettings(model::FType);
    other.strTelNum(1) = QStringLiteral("0459876543");
    const QString otherPath = WriteSettings(folder, QStringLiteral("other.ini"), other);
    const QByteArray memory = sim.memory();
    const int written = sim.blocksWritten();
    disk.fill();

    const ToolResult sent =
        RunTool(folder, {QStringLiteral("send"), otherPath, QStringLiteral("--port"), QStringLiteral("3")});
    EXPECT_EQ(sent.status, 1);
    EXPECT_TRUE(sent.err.contains(kDiskFull)) << sent.err.toStdString();
    EXPECT_EQ(sim.blocksWritten(), written);
    EXPECT_EQ(sim.memory(), memory);
}

class CliOutputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramFolder(folder);
        site = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    }
    TestFolder folder;
    QString site;
};

// An output named as a device gets the bytes as `cat` would give them and stays a device.
TEST_F(CliOutputs, anImageOntoADeviceNodeWritesIntoItAndLeavesTheNode)
{
    const QString node = folder.filePath(QStringLiteral("null"));
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "device nodes need root to be made";

    const ToolResult result = RunTool(folder, {QStringLiteral("image"), site, QStringLiteral("-o"), node});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(node).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(CliOutputs, aLinkToNothingIsNotFollowedToMakeAFileElsewhere)
{
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.bin"));
    const QString link = folder.filePath(QStringLiteral("out.bin"));
    ASSERT_TRUE(QFile::link(elsewhere, link));

    const ToolResult result = RunTool(folder, {QStringLiteral("image"), site, QStringLiteral("-o"), link});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("リンク先のないシンボリック リンク"))) << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

// Input that never ends: refused at once with the file's name, the tool neither hangs nor reads
// until memory runs out.
TEST_F(CliOutputs, settingsFromADeviceOrAPipeAreRefusedNamingTheFile)
{
    const QString fifo = folder.filePath(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        const ToolResult result = RunTool(folder, {QStringLiteral("validate"), path});
        ASSERT_TRUE(result.finished) << path.toStdString();
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(path)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("通常のファイルではありません"))) << result.err.toStdString();
    }
}

// A preferences file that is a pipe held every command, even the list of ports.
TEST_F(CliOutputs, aPreferencesFileThatIsAPipeHoldsNothingUp)
{
    QFile::remove(folder.filePath(QStringLiteral("cv7f.CFG")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("cv7f.CFG"))).constData(), 0600), 0);
    const ToolResult result = RunTool(folder, {QStringLiteral("ports")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
}

} // namespace
