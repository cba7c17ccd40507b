// A device this user may not open: the messages that say a port cannot be used keep their text
// and add the remedy; a port that is merely busy adds nothing.
#include "PortAccess.h"

#include "Cp932.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TransferEngine.h"
#include "mdlComm.h"

#include <QFile>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The memory backend knows its devices by these paths, and the same text must come back in the
// remedy, in the line of busy devices and in the log.
const QString kCom3 = QStringLiteral("mem/COM3");
const QString kCom5 = QStringLiteral("mem/COM5");
// Expected in full when one port is set and no detection is asked for; detection ends with the
// other message, kNoPort.
const QString kFixedPort = QStringLiteral(
    "選択されているポートは使用中、もしくは使用できません。\r\n"
    "他のアプリケーションでご使用の場合は、別のポートを選択するかアプリケーションを終了して下さい。\r\n"
    "この設定ソフトのみをご使用の場合は、もう一度ポートを選択し直してみて下さい。");
const QString kNoPort =
    QStringLiteral("ポートはすべて使用中、もしくは使用できません。\r\n"
                   "他のアプリケーションでご使用の場合は、そのアプリケーションを終了して下さい。\r\n"
                   "この設定ソフトのみをご使用の場合は、他のパソコンで実行してみてください。");

TEST(PermissionLine, namesTheDeviceTheGroupAndTheCommand)
{
    EXPECT_EQ(ports::permissionLine({QStringLiteral("/dev/ttyUSB0")}, QStringLiteral("dialout"),
                                    QStringLiteral("taro")),
              QStringLiteral("/dev/ttyUSB0 を開く権限がありません。このユーザーを dialout グループに追加し"
                             "（sudo usermod -aG dialout taro）、ログインし直して下さい。"));
    // Several devices share one sentence and one command: their paths are joined by "、" in the
    // order given.
    EXPECT_EQ(ports::permissionLine({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM0")},
                                    QStringLiteral("uucp"), QStringLiteral("hanako")),
              QStringLiteral(
                  "/dev/ttyUSB0、/dev/ttyACM0 を開く権限がありません。このユーザーを uucp グループに追加し"
                  "（sudo usermod -aG uucp hanako）、ログインし直して下さい。"));
}

// Two ports on memory devices, with COM3 as the chosen one. A test first makes devices refuse,
// then calls transfer() and looks at the message boxes.
class PortAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port settings are reached through free functions and so outlive a test; they are
        // reset on both sides so that no mapping passes from one test to another.
        ResetCommPorts();
        MapPorts({{3, kCom3}, {5, kCom5}});
        backend.device(kCom3);
        backend.device(kCom5);
        SetComPort(3);
    }
    void TearDown() override { ResetCommPorts(); }

    // The remedy names the user running the tests, so the expected text has to be built at run
    // time. The group is fixed and must match the one given to denyAccess().
    QString line(const QStringList &devices) const
    {
        return ports::permissionLine(devices, QStringLiteral("dialout"), ports::currentUser());
    }
    // Runs one read transfer, with or without port detection. The value -99 marks a refusal by
    // Prepare(), so a test can tell it from a result of BeginTransfer().
    qint16 transfer(bool detect)
    {
        SetComAuto(detect);
        TransferEngine engine(&frontEnd);
        engine.M_IsReadMode = true;
        if (!engine.Prepare())
            return -99;
        return engine.BeginTransfer();
    }

    // Members are destroyed in reverse order, so the folder is still there while the others go.
    TestFolder folder;
    ScriptedToolkit kit;
    comm::MemorySerialBackend backend;
    RecordingFrontEnd frontEnd;
};

TEST_F(PortAccessTest, aFixedPortThatIsForbiddenAddsTheRemedyToTheMessage)
{
    backend.device(kCom3).denyAccess(QStringLiteral("dialout"));
    EXPECT_EQ(transfer(false), -99);
    // An ASSERT, since the next lines index the first box and must not run without one.
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, kFixedPort + QStringLiteral("\r\n") + line({kCom3}));
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("ポートオープンエラー"));
}

TEST_F(PortAccessTest, aDeviceOnlyItsOwnerMayOpenSaysWhoMayInsteadOfAGroup)
{
    // Joining a group would not help here, so the message must name the owner and leave the
    // usermod command out.
    backend.device(kCom3).denyAccessToAllBut(QStringLiteral("root"));
    EXPECT_EQ(transfer(false), -99);
    ASSERT_EQ(kit.boxes().size(), 1);
    const QString text = kit.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(kFixedPort + QStringLiteral("\r\n") + kCom3)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("開けるのは root だけ"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("usermod"))) << text.toStdString();
}

// The system's check, run in a child whose effective ids are those of nobody while its real ids
// stay root's: an open is decided by the effective ids, so must the check be.
struct NodeCase
{
    const char *name;
    mode_t mode;
    bool dialoutGroup;    // owned by group dialout (when the system has one), else by root
    const char *expected; // "" for may open, "g" for the owning group, "u:root" for the owner alone
};

// Each case makes a real device node, then asks the system backend about it from a child process
// that has given up root's effective ids.
class SystemAccessCheck : public ::testing::TestWithParam<NodeCase>
{
};

TEST_P(SystemAccessCheck, judgesWithTheEffectiveIds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node and changing ids needs root";
    const NodeCase &c = GetParam();
    TestFolder folder;
    // The child needs search permission on the folder to reach the node; without it the folder
    // would decide the answer instead of the node's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QString node = folder.filePath(QStringLiteral("ttyS9"));
    const QByteArray native = QFile::encodeName(node);
    // The first built-in serial port's numbers: a terminal device.
    ASSERT_EQ(::mknod(native.constData(), S_IFCHR | c.mode, ::makedev(4, 64)), 0);
    // The umask takes bits away from the mode given to mknod: under 022, 0660 would become 0640
    // and test another case. chmod sets the mode exactly.
    ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
    const group *dialout = c.dialoutGroup ? ::getgrnam("dialout") : nullptr;
    // The id is copied before getgrgid() is called, as that may reuse the storage getgrnam()
    // returned. Without a dialout group the node belongs to group 0, and the expected name follows
    // from the id.
    const gid_t gid = dialout ? dialout->gr_gid : 0;
    ASSERT_EQ(::chown(native.constData(), 0, gid), 0);
    const QString groupName = QString::fromLocal8Bit(::getgrgid(gid)->gr_name);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Only the child changes its ids; the parent stays root and can still clean up. The answer
    // comes back through the pipe, because the child's memory is its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Stays "?" if an id cannot be changed. No case expects that, so the test fails instead of
        // judging with root's ids.
        QByteArray answer = "?";
        // The order matters: dropping the supplementary groups and changing the group id need
        // root's effective user id, so that goes last.
        if (::setgroups(0, nullptr) == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {
            const std::optional<comm::AccessDenial> denial = comm::serialBackend().accessDenial(node);
            answer = !denial                   ? QByteArray()
                     : denial->group.isEmpty() ? "u:" + denial->owner.toUtf8()
                                               : "g:" + denial->group.toUtf8();
        }
        (void)!::write(pipeEnds[1], answer.constData(), static_cast<size_t>(answer.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[256];
    // Reading ends when no write end is open any more, which is why the parent closes its own
    // first; otherwise this loop would wait forever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);

    // A lone "g" is completed with the node's real group, giving "g:dialout" where that group
    // exists; the other expectations are compared as they stand.
    const QByteArray expected =
        QByteArray(c.expected) == "g" ? "g:" + groupName.toUtf8() : QByteArray(c.expected);
    EXPECT_EQ(answer, expected);
}

// A port is opened for reading and writing, so 0640 does not let the group use it: the answer is
// the owner, as with 0600.
INSTANTIATE_TEST_SUITE_P(Modes, SystemAccessCheck,
                         ::testing::Values(NodeCase{"rootOnly", 0600, false, "u:root"},
                                           NodeCase{"rootOnlyInADialoutGroup", 0600, true, "u:root"},
                                           NodeCase{"groupMayUseIt", 0660, true, "g"},
                                           NodeCase{"groupMayOnlyRead", 0640, true, "u:root"},
                                           NodeCase{"everyoneMayUseIt", 0666, false, ""}),
                         named::CaseName());

TEST_F(PortAccessTest, aFixedPortThatIsBusyKeepsTheMessageAsItIs)
{
    // The open fails, but access is not denied to this user, so no remedy may follow the message.
    backend.device(kCom3).openError = 5;
    EXPECT_EQ(transfer(false), -99);
    EXPECT_EQ(kit.boxTexts(), QStringList{kFixedPort});
}

// Detection tells the user once: one message naming the devices it could not open and why, with
// the remedy for those this user may not open; each refused open is a log line naming its device.
struct DetectionCase
{
    const char *name;
    bool com3Forbidden; // else busy
    bool com5Forbidden;
    const char *devicesLine; // the line naming the busy devices, "" for none
    QStringList forbidden;   // the devices the remedy names
};

// The fixture is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class DetectionRefused : public PortAccessTest, public ::testing::WithParamInterface<DetectionCase>
{
};

TEST_P(DetectionRefused, showsOneMessageNamingTheDevices)
{
    const DetectionCase &c = GetParam();
    if (c.com3Forbidden)
        backend.device(kCom3).denyAccess(QStringLiteral("dialout"));
    else
        backend.device(kCom3).openError = 5;
    if (c.com5Forbidden)
        backend.device(kCom5).denyAccess(QStringLiteral("dialout"));
    else
        backend.device(kCom5).openError = 5;
    // With detection on, Prepare() lets the transfer through and BeginTransfer() reports the
    // failure, unlike the fixed port, which Prepare() refuses.
    EXPECT_EQ(transfer(true), -1);

    // The busy line comes before the remedy, and each is added only when it has devices to name.
    // For oneOfEach the text is kNoPort, the line for COM3, then the remedy for COM5 alone.
    QString expected = kNoPort;
    if (*c.devicesLine)
        expected += QStringLiteral("\r\n") + QString::fromUtf8(c.devicesLine);
    if (!c.forbidden.isEmpty())
        expected += QStringLiteral("\r\n") + line(c.forbidden);
    // Comparing the whole list also proves that there is exactly one box.
    ASSERT_EQ(kit.boxTexts(), QStringList{expected});
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("ポートオープンエラー"));

    // The log is stored in code page 932 and must be decoded before Japanese text can be searched.
    // Two entries are expected, one for each port, whether forbidden or busy.
    const QString log = cp932::decode(folder.readBytes(QStringLiteral("SYSTEM.LOG")));
    EXPECT_EQ(log.count(QStringLiteral("G_CommOpen()")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("G_CommOpen()のCreateFile(mem/COM3)(0)"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("G_CommOpen()のCreateFile(mem/COM5)(0)"))) << log.toStdString();
    // The remedy belongs to the message box; its wording must not reach the log.
    EXPECT_FALSE(log.contains(QStringLiteral("権限")));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DetectionRefused,
    ::testing::Values(
        DetectionCase{"bothForbidden", true, true, "", {kCom3, kCom5}},
        DetectionCase{"bothBusy",
                      false,
                      false,
                      "開けなかった機器：mem/COM3（アクセスは拒否されました。）、"
                      "mem/COM5（アクセスは拒否されました。）",
                      {}},
        DetectionCase{
            "oneOfEach", false, true, "開けなかった機器：mem/COM3（アクセスは拒否されました。）", {kCom5}}),
    named::CaseName());

} // namespace
