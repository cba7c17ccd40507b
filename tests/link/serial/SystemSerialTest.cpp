// The system's serial ports on pseudo-terminals and on files that are no ports: what a path is,
// and a port that a flood of input cannot make grow.
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "SerialBackend.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

struct KindCase
{
    const char *name;
    // Makes the path in the folder (or names one of the system) and returns it.
    std::function<QString(const TestFolder &, const PtyPair &)> make;
    comm::DeviceKind kind;
};

class PathKind : public ::testing::TestWithParam<KindCase>
{
};

QString linkTo(const TestFolder &folder, const QString &target)
{
    const QString link = folder.filePath(QStringLiteral("link"));
    QFile::link(target, link);
    return link;
}

TEST_P(PathKind, tellsATerminalFromWhatCannotBeAPort)
{
    TestFolder folder;
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    const QString path = GetParam().make(folder, pty);
    EXPECT_EQ(comm::serialBackend().deviceKind(path), GetParam().kind) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathKind,
    ::testing::Values(
        KindCase{"pseudoTerminal", [](const TestFolder &, const PtyPair &p) { return p.slavePath(); },
                 comm::DeviceKind::Serial},
        KindCase{"linkToAPseudoTerminal",
                 [](const TestFolder &f, const PtyPair &p) { return linkTo(f, p.slavePath()); },
                 comm::DeviceKind::Serial},
        KindCase{"missing",
                 [](const TestFolder &f, const PtyPair &) { return f.filePath(QStringLiteral("none")); },
                 comm::DeviceKind::Missing},
        KindCase{
            "danglingLink",
            [](const TestFolder &f, const PtyPair &) { return linkTo(f, f.filePath(QStringLiteral("x"))); },
            comm::DeviceKind::Missing},
        KindCase{"regularFile",
                 [](const TestFolder &f, const PtyPair &) {
                     f.writeBytes(QStringLiteral("file"), "x");
                     return f.filePath(QStringLiteral("file"));
                 },
                 comm::DeviceKind::RegularFile},
        KindCase{"directory", [](const TestFolder &f, const PtyPair &) { return f.path(); },
                 comm::DeviceKind::Directory},
        KindCase{"fifo",
                 [](const TestFolder &f, const PtyPair &) {
                     const QString path = f.filePath(QStringLiteral("fifo"));
                     ::mkfifo(QFile::encodeName(path).constData(), 0600);
                     return path;
                 },
                 comm::DeviceKind::Fifo},
        KindCase{"devNull", [](const TestFolder &, const PtyPair &) { return QStringLiteral("/dev/null"); },
                 comm::DeviceKind::OtherDevice},
        KindCase{"linkToDevNull",
                 [](const TestFolder &f, const PtyPair &) { return linkTo(f, QStringLiteral("/dev/null")); },
                 comm::DeviceKind::OtherDevice},
        // Opening it makes a new pseudo-terminal; it is no port.
        KindCase{"devPtmx", [](const TestFolder &, const PtyPair &) { return QStringLiteral("/dev/ptmx"); },
                 comm::DeviceKind::OtherDevice}),
    named::CaseName());

// The far side writes as fast as the line takes it while the program reads nothing: what the port
// holds for its reader stops growing, and the rest waits in the driver.
TEST(SystemSerialLine, aFloodOfInputIsHeldWithinABound)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    qint32 error = 0;
    std::unique_ptr<comm::SerialLine> line = comm::serialBackend().open(pty.slavePath(), error);
    ASSERT_TRUE(line) << error;

    const QByteArray noise(4096, 'x');
    qint64 most = 0;
    comm::SerialLine *const lines[] = {line.get()};
    for (int round = 0; round < 256; ++round) {
        pty.write(noise);
        // The driver hands written bytes on to the reading side a moment later.
        comm::serialBackend().waitForInput(lines, 5);
        most = std::max(most, line->pending(error).value_or(-1));
    }
    EXPECT_GE(most, 32 * 1024) << "the flood arrived";
    EXPECT_LE(most, 64 * 1024);
}

} // namespace
