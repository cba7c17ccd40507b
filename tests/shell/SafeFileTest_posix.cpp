// Whole-file reads and writes: a failed write keeps the old file and says why, nothing that is
// not a regular file is replaced or read without end, and a link to nothing is not followed.
#include "SafeFile.h"
#include "NamedCase.h"
#include "SmallDisk.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

const QByteArray kOld = QByteArrayLiteral("[設定]\r\nold=1\r\n");
const QString kDiskFull = QStringLiteral("ディスクに十分な空き領域がありません。");
const QString kNotRegular = QStringLiteral("通常のファイルではありません");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Every writer the program's files go through, on a file that holds kOld (createNew on a new
// name: it never touches an existing file).
struct Writer
{
    const char *name;
    const char *target;
    std::function<bool(const QString &, FileError *)> write;
    bool appends = false;
};

// Small enough to sit in a buffered writer's buffer until it is flushed.
const QByteArray kSmall(1000, 'x');
// An append needs more than the free end of the file's last block to fail on a full disk.
const QByteArray kBlocks(12 * 1024, 'x');

class FullDisk : public ::testing::TestWithParam<Writer>
{
};

TEST_P(FullDisk, failsWithTheReasonAndLeavesTheOldFileAsItWas)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    writeFile(disk.filePath(QStringLiteral("old.ini")), kOld);
    disk.fill();
    const QStringList before = entriesOf(disk.path());

    FileError error;
    EXPECT_FALSE(GetParam().write(disk.filePath(QLatin1String(GetParam().target)), &error));
    EXPECT_EQ(error.text, kDiskFull);
    EXPECT_EQ(error.code, 112);
    const QByteArray after = bytesOf(disk.filePath(QStringLiteral("old.ini")));
    if (GetParam().appends) {
        // Other processes may have appended meanwhile, so an append is never rolled back by
        // cutting the file: what was there stays, and at most the failed line's own bytes follow.
        EXPECT_TRUE(after.startsWith(kOld));
        EXPECT_LT(after.size() - kOld.size(), kBlocks.size());
        EXPECT_TRUE(after.mid(kOld.size()).count('x') + after.mid(kOld.size()).count('z') ==
                    after.size() - kOld.size());
    } else {
        EXPECT_EQ(after, kOld);
    }
    // No half-written file, temporary or new, is left behind.
    EXPECT_EQ(entriesOf(disk.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FullDisk,
    ::testing::Values(
        Writer{"replace", "old.ini", [](const QString &p, FileError *e) { return safefile::replace(p, kSmall, e); }},
        Writer{"writeLinesAtomic", "old.ini",
               [](const QString &p, FileError *e) {
                   return textfile::writeLinesAtomic(p, {QString(kSmall.size(), u'y')}, e);
               }},
        Writer{"writeLines", "old.ini",
               [](const QString &p, FileError *e) {
                   return textfile::writeLines(p, {QString(kSmall.size(), u'y')}, e);
               }},
        Writer{"append", "old.ini", [](const QString &p, FileError *e) { return safefile::append(p, kBlocks, e); },
               true},
        Writer{"appendLine", "old.ini",
               [](const QString &p, FileError *e) {
                   return textfile::appendLine(p, QString(kBlocks.size(), u'z'), e);
               },
               true},
        Writer{"createNew", "new.bin",
               [](const QString &p, FileError *e) { return safefile::createNew(p, kSmall, e); }}),
    named::CaseName());

TEST(SafeFileReplace, aFileThatFitsReplacesTheOldOneAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeFile(path, kOld);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    ASSERT_TRUE(safefile::replace(path, "new"));

    EXPECT_EQ(bytesOf(path), "new");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("a.ini")});
}

TEST(SafeFileReplace, aLinkToAFileStaysALinkAndTheFileChanges)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    writeFile(real, kOld);
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(safefile::replace(link, "new"));

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(real), "new");
}

// A link to nothing names a file somewhere else: writing through it would create that file.
TEST(SafeFileWriters, aLinkToNothingIsNotFollowed)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(elsewhere, link));

    FileError error;
    EXPECT_FALSE(safefile::replace(link, "x", &error));
    EXPECT_FALSE(error.text.isEmpty());
    EXPECT_FALSE(safefile::append(link, "x", &error));
    EXPECT_FALSE(error.text.isEmpty());
    EXPECT_FALSE(safefile::createNew(link, "x", &error));
    EXPECT_TRUE(safefile::isNameTaken(error));

    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

class SpecialFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fifo = dir.filePath(QStringLiteral("pipe"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }
    QTemporaryDir dir;
    QString fifo;
};

TEST_F(SpecialFiles, aPipeOrADeviceIsNeverReplacedByAFile)
{
    FileError error;
    EXPECT_FALSE(safefile::replace(fifo, "x", &error));
    EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
    EXPECT_FALSE(safefile::append(fifo, "x", &error));
    EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
    EXPECT_FALSE(textfile::writeLinesAtomic(fifo, {QStringLiteral("x")}, &error));
    EXPECT_TRUE(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A device node of the null device in the test's own folder (mknod needs root).
    const QString node = dir.filePath(QStringLiteral("null"));
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_FALSE(safefile::replace(node, "x", &error));
        EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
        ASSERT_EQ(::lstat(QFile::encodeName(node).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        // Named as an output, the device takes the bytes and stays a device.
        EXPECT_TRUE(safefile::replace(node, "x", &error, safefile::SpecialTarget::WriteInto));
        ASSERT_EQ(::lstat(QFile::encodeName(node).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(SpecialFiles, anOutputPipeGetsTheBytesWhenSomebodyReadsAndARefusalWhenNobodyDoes)
{
    FileError error;
    EXPECT_FALSE(safefile::replace(fifo, "x", &error, safefile::SpecialTarget::WriteInto));
    EXPECT_FALSE(error.text.isEmpty());

    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(safefile::replace(fifo, "bytes", &error, safefile::SpecialTarget::WriteInto));
    char buffer[16] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "bytes");
    // Through a link, as /dev/stdout leads to the pipe of a shell's "|".
    const QString link = dir.filePath(QStringLiteral("stdout"));
    ASSERT_TRUE(QFile::link(fifo, link));
    EXPECT_TRUE(safefile::replace(link, "again", &error, safefile::SpecialTarget::WriteInto))
        << error.text.toStdString();
    std::fill(std::begin(buffer), std::end(buffer), 0);
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "again");
    ::close(reader);
}

struct Source
{
    const char *name;
    QString path; // "" for the test's pipe
    QString expected;
};

class EndlessInput : public SpecialFiles, public ::testing::WithParamInterface<Source>
{
};

// A pipe nobody writes to, or a device that never ends, gets an answer at once: no wait, no
// endless read.
TEST_P(EndlessInput, isRefusedWithTheReason)
{
    const QString path = GetParam().path.isEmpty() ? fifo : GetParam().path;
    FileError error;
    EXPECT_FALSE(safefile::read(path, safefile::kTextFileLimit, &error));
    EXPECT_TRUE(error.text.contains(GetParam().expected)) << error.text.toStdString();
    EXPECT_FALSE(textfile::readLines(path, &error));
}

INSTANTIATE_TEST_SUITE_P(Sources, EndlessInput,
                         ::testing::Values(Source{"pipe", QString(), kNotRegular},
                                           Source{"zero", QStringLiteral("/dev/zero"), kNotRegular},
                                           Source{"urandom", QStringLiteral("/dev/urandom"), kNotRegular},
                                           Source{"folder", QStringLiteral("/"),
                                                  QStringLiteral("フォルダー")}),
                         named::CaseName());

TEST(SafeFileRead, aFileOverTheLimitIsRefusedNamingTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    writeFile(path, QByteArray(2048, 'a'));

    FileError error;
    EXPECT_FALSE(safefile::read(path, 1024, &error));
    EXPECT_TRUE(error.text.contains(QStringLiteral("1 KB"))) << error.text.toStdString();
    ASSERT_TRUE(safefile::read(path, 2048, &error));
    EXPECT_EQ(safefile::read(path, 2048)->size(), 2048);
    EXPECT_TRUE(textfile::readBytes(path));
}

TEST(SafeFileErrors, theCommonSystemErrorsReadInJapanese)
{
    const std::pair<int, QString> cases[] = {
        {ENOSPC, kDiskFull},
        {EACCES, QStringLiteral("アクセスは拒否されました。")},
        {EROFS, QStringLiteral("読み取り専用のファイル システムには書き込めません。")},
        {ENOENT, QStringLiteral("指定されたファイルまたはフォルダーが見つかりません。")},
        {EISDIR, QStringLiteral("ファイルではなくフォルダーです。")},
    };
    for (const auto &[err, text] : cases)
        EXPECT_EQ(safefile::systemErrorText(err), text) << err;
}

// Several processes append to one log at once (the sends of a batch share SYSTEM.LOG), and one of
// them fails on every write past a size limit: its failures must not take the others' lines.
TEST(SafeFileAppend, aFailingWriterAmongSeveralLosesNoOtherProcesssLine)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("SYSTEM.LOG"));
    constexpr int kWriters = 3;
    constexpr int kLines = 400;
    constexpr rlim_t kLimit = 256 * 1024;
    std::vector<pid_t> children;
    for (int w = 0; w <= kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid > 0) {
            children.push_back(pid);
            continue;
        }
        if (w == kWriters) {
            // Each of its lines crosses the limit: part of it is written, then the write fails.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kLimit, kLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const QByteArray longLine = QByteArray(2 * kLimit, 'F') + "\r\n";
            for (int i = 0; i < kLines; ++i)
                safefile::append(log, longLine);
        } else {
            for (int i = 0; i < kLines; ++i)
                safefile::append(log, QByteArray("writer") + QByteArray::number(w) + "-line" +
                                          QByteArray::number(i) + "\r\n");
        }
        ::_exit(0);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }

    const QList<QByteArray> lines = bytesOf(log).split('\n');
    QSet<QByteArray> seen;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.count('F') == line.size())
            continue;
        EXPECT_TRUE(line.startsWith("writer")) << "a line run into another: " << line.left(80).toStdString();
        seen.insert(line);
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kLines; ++i) {
            const QByteArray line = QByteArray("writer") + QByteArray::number(w) + "-line" + QByteArray::number(i);
            EXPECT_TRUE(seen.contains(line)) << line.toStdString() << " was lost";
        }
    }
}

TEST(SafeFileAppend, aLineAfterOneCutShortStartsOnALineOfItsOwn)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("SYSTEM.LOG"));
    writeFile(log, "first\r\ncut sh");
    ASSERT_TRUE(safefile::append(log, "next\r\n"));
    EXPECT_EQ(bytesOf(log), "first\r\ncut sh\r\nnext\r\n");
}

TEST(SafeFileMoveAside, keepsTheFileUnderAFreeNameAndReplacesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    writeFile(dir.filePath(QStringLiteral("report.csv.bak")), "older");
    writeFile(path, "old");
    QString keptAs;
    ASSERT_TRUE(safefile::moveAside(path, &keptAs));
    EXPECT_EQ(keptAs, dir.filePath(QStringLiteral("report.csv.bak2")));
    EXPECT_EQ(bytesOf(keptAs), "old");
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("report.csv.bak"))), "older");
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A log past its bound is moved to .1 and begun afresh: it never grows without end, and the line
// that crossed the bound is the first of the new file, every earlier line kept in the older one.
TEST(SafeFileAppend, aLogPastItsBoundIsMovedAsideAndBegunAfresh)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("SYSTEM.LOG"));
    writeFile(log + QStringLiteral(".1"), "oldest\r\n");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(safefile::append(log, QByteArray("line") + QByteArray::number(i) + "\r\n", nullptr, 40));
    // Seven bytes a line: five fit under 40, the sixth begins a new file, and so on.
    EXPECT_EQ(bytesOf(log + QStringLiteral(".1")), "line0\r\nline1\r\nline2\r\nline3\r\nline4\r\n");
    EXPECT_EQ(bytesOf(log), "line5\r\nline6\r\nline7\r\nline8\r\nline9\r\n");
    ASSERT_TRUE(safefile::append(log, "line10\r\n", nullptr, 40));
    EXPECT_EQ(bytesOf(log), "line10\r\n");
    EXPECT_EQ(bytesOf(log + QStringLiteral(".1")), "line5\r\nline6\r\nline7\r\nline8\r\nline9\r\n");
}

} // namespace
