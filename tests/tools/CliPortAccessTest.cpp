// cv7f-tool run by a user without the right to the simulator's port: the port-open message keeps
// its text and adds the remedy, and the port list says why the port cannot be used.
#include "CliTestSupport.h"

#include "Globals.h"
#include "LinkTestSupport.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "TestFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("nobody");

// Runs cv7f-tool as nobody, without any group.
ToolResult runAsNobody(const TestFolder &folder, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid"), kUser, QStringLiteral("--regid"),
                              QStringLiteral("nogroup"), QStringLiteral("--clear-groups"),
                              BuildBinDir() + QStringLiteral("/cv7f-tool"),
                              QStringLiteral("--program-folder"), folder.path()} +
                      arguments);
    ToolResult result;
    result.finished = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The program folder open to every user: nobody reads DEFAULT.CFG and writes its logs there.
void openToEveryone(const TestFolder &folder)
{
    ::chmod(QFile::encodeName(folder.path()).constData(), 0777);
    QDirIterator it(folder.path(), QDir::Files);
    while (it.hasNext())
        ::chmod(QFile::encodeName(it.next()).constData(), 0666);
}

QString owningGroup(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    const group *owner = ::getgrgid(status.st_gid);
    return owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(status.st_gid);
}

// The tool run as nobody against a device whose rights the test sets.
class CliPortAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "running the tool as another user (nobody) needs root";
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        PrepareProgramFolder(folder);
    }

    TestFolder folder;
};

TEST_F(CliPortAccess, aUserWithoutTheRightToThePortIsToldTheRemedy)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    // The pseudo-terminal itself: the link to it lies in a folder only its owner may enter.
    const QString device = QFileInfo(sim.linkPath()).canonicalFilePath();
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/pts/"))) << device.toStdString();
    // As a USB adapter is: its group may use it, nobody else.
    ASSERT_EQ(::chmod(QFile::encodeName(device).constData(), 0660), 0);
    const QString group = owningGroup(device);
    ASSERT_FALSE(group.isEmpty());
    MapPorts({{3, device}});
    ASSERT_TRUE(SetComAuto(false));
    ASSERT_TRUE(SetComPort(3));
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    openToEveryone(folder);

    const QString remedy = ports::permissionLine({device}, group, kUser);
    const ToolResult sent = runAsNobody(folder, {QStringLiteral("send"), settings});
    ASSERT_TRUE(sent.finished) << sent.err.toStdString();
    EXPECT_EQ(sent.status, 1);
    EXPECT_TRUE(sent.err.contains(
        QStringLiteral("ポートオープンエラー: 選択されているポートは使用中、もしくは使用できません。\n"
                       "他のアプリケーションでご使用の場合は、別のポートを選択するか"
                       "アプリケーションを終了して下さい。\n"
                       "この設定ソフトのみをご使用の場合は、もう一度ポートを選択し直してみて下さい。\n") +
        remedy + QLatin1Char('\n')))
        << sent.err.toStdString();
    EXPECT_EQ(sim.blocksWritten(), 0);

    const ToolResult listed = runAsNobody(folder, {QStringLiteral("ports")});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QStringList lines = listed.outLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[3], QStringLiteral("COM3\t") + device + QStringLiteral("\t割当\tあり\t権限なし（") +
                            group + QStringLiteral("）\t"));
    EXPECT_TRUE(lines.contains(remedy)) << listed.out.toStdString();

    // The same port opened by its owner: no remedy, the transfer goes through.
    const ToolResult owner = RunTool(folder, {QStringLiteral("send"), settings});
    EXPECT_EQ(owner.status, 0) << owner.err.toStdString();
    EXPECT_FALSE(owner.err.contains(QStringLiteral("権限"))) << owner.err.toStdString();
}

TEST_F(CliPortAccess, aDeviceOnlyRootMayOpenIsListedAsForbiddenWithWhoMayOpenIt)
{
    SimProcess sim;
    ASSERT_TRUE(sim.isReady());
    const QString device = QFileInfo(sim.linkPath()).canonicalFilePath();
    // As /dev/ttyS0 is on many systems: crw------- root root.
    ASSERT_EQ(::chown(QFile::encodeName(device).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(device).constData(), 0600), 0);
    MapPorts({{2, device}});
    openToEveryone(folder);

    const ToolResult listed = runAsNobody(folder, {QStringLiteral("ports")});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QStringList lines = listed.outLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2],
              QStringLiteral("COM2\t") + device + QStringLiteral("\t割当\tあり\t権限なし（root のみ）\t"));
    EXPECT_TRUE(lines.contains(ports::ownerOnlyLine({device}, QStringLiteral("root"))))
        << listed.out.toStdString();
    EXPECT_FALSE(listed.out.contains(QStringLiteral("usermod"))) << listed.out.toStdString();

    // Root may open it: the same list says so.
    const ToolResult asRoot = RunTool(folder, {QStringLiteral("ports")});
    ASSERT_GE(asRoot.outLines().size(), 3);
    EXPECT_EQ(asRoot.outLines()[2], QStringLiteral("COM2\t") + device + QStringLiteral("\t割当\tあり\t可\t"));
}

} // namespace
