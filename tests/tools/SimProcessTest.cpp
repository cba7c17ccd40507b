// The cv7f-sim executable over a real pseudo-terminal, reached the way the tool reaches a port:
// through the link path, with plain POSIX terminal calls.
#include "SimProcess.h"
#include "TestFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Every wait is bounded; none of them is expected to get anywhere near this.
constexpr int WaitMs = 5000;

// One open of the simulator's port, raw 9600 8N1 like the tool's serial layer.
class Port
{
public:
    explicit Port(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return;
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~Port()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool write(const QByteArray &bytes)
    {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Collects exactly n bytes, or what came before the line went down or the wait ran out.
    QByteArray read(int n, int waitMs = WaitMs)
    {
        QByteArray out;
        QDeadlineTimer deadline(waitMs);
        while (out.size() < n && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
                break;
            char buffer[64];
            const ssize_t got =
                ::read(m_fd, buffer, size_t(std::min<qsizetype>(sizeof buffer, n - out.size())));
            if (got <= 0)
                break;
            out.append(buffer, got);
        }
        return out;
    }

    // True once the other side has hung up: reads then end with EOF or EIO instead of blocking.
    bool waitForHangUp()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, WaitMs) <= 0 || !(p.revents & (POLLHUP | POLLERR)))
            return false;
        char c;
        const ssize_t got = ::read(m_fd, &c, 1);
        return got == 0 || (got < 0 && errno == EIO);
    }

private:
    int m_fd = -1;
};

QByteArray pattern()
{
    QByteArray block;
    for (int i = 0; i < 32; ++i)
        block += char(0xA0 ^ (i * 5));
    // Carriage returns inside the data must pass the line untouched.
    block[3] = '\r';
    block[4] = '\n';
    return block;
}

} // namespace

class SimOverPtyTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(SimOverPtyTest, versionAndBlockWriteReadBack_overTheLinkPath)
{
    TestFolder folder;
    const QString link = folder.filePath(QStringLiteral("dev/ttyCV7"));
    const QString memory = folder.filePath(QStringLiteral("mem.bin"));
    QStringList arguments{QStringLiteral("--memory"), memory};
    if (GetParam())
        arguments << QStringLiteral("--pace");
    SimProcess sim(arguments, SimLaunch::atLink(link));
    ASSERT_TRUE(sim.readyLine().startsWith(QLatin1String("READY /dev/"))) << sim.readyLine().toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.readyLine().mid(6));

    Port port(link);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(sim.command(QStringLiteral("on")), QStringLiteral("OK on"));
    EXPECT_EQ(port.read(4), QByteArray("C1F\r"));

    ASSERT_TRUE(port.write("V\r"));
    EXPECT_EQ(port.read(4), QByteArray("123\r"));

    ASSERT_TRUE(port.write("RO0040\r"));
    EXPECT_EQ(port.read(32), QByteArray(32, char(0xFF))) << "a fresh device is erased";

    ASSERT_TRUE(port.write("WO0040\r"));
    EXPECT_EQ(port.read(3).size(), 3);
    ASSERT_TRUE(port.write(pattern()));
    EXPECT_EQ(port.read(3).size(), 3);
    ASSERT_TRUE(port.write("RO0040\r"));
    EXPECT_EQ(port.read(32), pattern());

    EXPECT_EQ(sim.command(QStringLiteral("peek 0040 2")), QStringLiteral("OK 0040: %1 %2")
                                                              .arg(quint8(pattern()[0]), 2, 16)
                                                              .arg(quint8(pattern()[1]), 2, 16)
                                                              .toUpper());
    EXPECT_TRUE(sim.quit());

    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    ASSERT_EQ(saved.size(), 4096);
    EXPECT_EQ(saved.mid(0x40, 32), pattern());
    EXPECT_EQ(saved.left(0x40), QByteArray(0x40, char(0xFF)));
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

INSTANTIATE_TEST_SUITE_P(Pacing, SimOverPtyTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "paced" : "unpaced"; });

TEST(SimOverPty, autoOnDevice_hangsUpOnOffAndComesBackAtTheSameLink)
{
    TestFolder folder;
    const QString link = folder.filePath(QStringLiteral("ttyCV7"));
    const QString memory = folder.filePath(QStringLiteral("mem.bin"));
    {
        QByteArray stored(4096, char(0xFF));
        stored[0x20] = char(0xAE);
        stored[0x21] = 0x00;
        folder.writeBytes(QStringLiteral("mem.bin"), stored);
    }
    SimProcess sim({QStringLiteral("--memory"), memory, QStringLiteral("--model"), QStringLiteral("A"),
                    QStringLiteral("--version"), QStringLiteral("150"), QStringLiteral("--power-on-delay"),
                    QStringLiteral("20"), QStringLiteral("--notify")},
                   SimLaunch::atLink(link));
    ASSERT_TRUE(sim.readyLine().startsWith(QLatin1String("READY ")));

    {
        Port port(link);
        ASSERT_TRUE(port.isOpen());
        EXPECT_EQ(port.read(4), QByteArray("C1A\r")) << "switched on by the port being opened";
        ASSERT_TRUE(port.write("RO0020\r"));
        EXPECT_EQ(port.read(2), QByteArray("\xAE\x00", 2)) << "memory loaded from the file";
        EXPECT_EQ(port.read(30).size(), 30);

        EXPECT_EQ(sim.command(QStringLiteral("off")), QStringLiteral("OK off"));
        EXPECT_TRUE(port.waitForHangUp());
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(Port(link).isOpen()) << "an unplugged port cannot be opened";
        EXPECT_TRUE(sim.command(QStringLiteral("event !A7")).startsWith(QLatin1String("ERR ")));
    }

    EXPECT_TRUE(sim.command(QStringLiteral("on")).startsWith(QLatin1String("OK on")));
    Port port(link);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.read(4), QByteArray("C1A\r"));
    ASSERT_TRUE(port.write("V\r"));
    EXPECT_EQ(port.read(4), QByteArray("150\r"));

    EXPECT_TRUE(sim.command(QStringLiteral("event !A7")).startsWith(QLatin1String("OK ")));
    EXPECT_EQ(port.read(4), QByteArray("!A7\r"));

    EXPECT_EQ(sim.command(QStringLiteral("fault hangup-after 0")),
              QStringLiteral("OK faults=hangup-after=0"));
    ASSERT_TRUE(port.write("RO0020\r"));
    EXPECT_TRUE(port.waitForHangUp()) << "hung up instead of answering";
    EXPECT_TRUE(sim.command(QStringLiteral("status")).startsWith(QLatin1String("OK line=down ")));
    EXPECT_TRUE(sim.quit());
}

// The tool holds a lock on a descriptor of its own beside the port's: a second descriptor of a
// program already on the line is no device switched on anew, however late the simulator sees its
// open. Once every descriptor has closed, the next open switches it on again.
TEST(SimOverPty, aSecondDescriptorOfTheProgramOnTheLineSendsNoSecondModelCode)
{
    TestFolder folder;
    const QString link = folder.filePath(QStringLiteral("ttyCV7"));
    SimProcess sim({QStringLiteral("--power-on-delay"), QStringLiteral("20"), QStringLiteral("--notify")},
                   SimLaunch::atLink(link));
    ASSERT_TRUE(sim.readyLine().startsWith(QLatin1String("READY ")));
    {
        Port first(link);
        ASSERT_TRUE(first.isOpen());
        EXPECT_EQ(first.read(4), QByteArray("C1F\r"));
        // What the simulator made of the open has been told before it answers a later command.
        ASSERT_TRUE(sim.command(QStringLiteral("status")).startsWith(QLatin1String("OK ")));
        EXPECT_EQ(sim.takeNotes(),
                  (QStringList{QStringLiteral("NOTE port-open"), QStringLiteral("NOTE power-on C1F\\r")}));

        Port second(link);
        ASSERT_TRUE(second.isOpen());
        // The open is queued for the simulator before the first command is written, so it is taken
        // in at the latest in the turn that answers that command; the second command is read in a
        // later turn. An open taken for a program coming would have been told by then, and only
        // such an open starts the power-on delay.
        ASSERT_TRUE(sim.command(QStringLiteral("status")).startsWith(QLatin1String("OK ")));
        const QString status = sim.command(QStringLiteral("status"));
        EXPECT_EQ(sim.takeNotes(), QStringList()) << "the second descriptor was taken for a device switched on";
        // No model code waits for its delay, and none was sent: nothing is coming on either.
        EXPECT_TRUE(status.endsWith(QLatin1String(" power-on=idle"))) << status.toStdString();
        EXPECT_EQ(first.read(4, 1), QByteArray());
        EXPECT_EQ(second.read(4, 1), QByteArray());
    }
    QDeadlineTimer deadline(WaitMs);
    while (!sim.command(QStringLiteral("status")).contains(QLatin1String(" port=closed ")) &&
           !deadline.hasExpired())
        QThread::msleep(20);
    Port again(link);
    ASSERT_TRUE(again.isOpen());
    EXPECT_EQ(again.read(4), QByteArray("C1F\r"));
    EXPECT_TRUE(sim.quit());
}

TEST(SimOverPty, badOptions_endTheSimulatorWithAMessage)
{
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--model"), QStringLiteral("B")},
          QStringList{QStringLiteral("--version"), QString(40, QLatin1Char('1'))},
          QStringList{QStringLiteral("--power-on-delay"), QStringLiteral("soon")}}) {
        QProcess process;
        process.start(BuildBinDir() + QStringLiteral("/cv7f-sim"), arguments);
        ASSERT_TRUE(process.waitForFinished(WaitMs));
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "no READY line";
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
    }
}

TEST(SimOverPty, regularFileAtTheLinkPath_isNotReplaced)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("ttyCV7"), "keep me");
    QProcess process;
    process.start(BuildBinDir() + QStringLiteral("/cv7f-sim"),
                  {QStringLiteral("--link"), folder.filePath(QStringLiteral("ttyCV7"))});
    ASSERT_TRUE(process.waitForFinished(WaitMs));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(folder.readBytes(QStringLiteral("ttyCV7")), QByteArray("keep me"));
}
