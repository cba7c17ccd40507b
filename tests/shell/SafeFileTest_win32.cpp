// The file rules on Windows: Windows' device names are no files, a failed replace keeps the old
// file, a new file never takes an existing name, appends end a cut line first and a log is moved
// aside at its bound.
#include "SafeFile.h"
#include "NamedCase.h"
#include "TestFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using named::PrintTo;

// Longer than every replacement text used below, so a write over it that failed to shorten the
// file would leave a tail behind.
const QByteArray kOld = QByteArrayLiteral("[設定]\r\nold=1\r\n");
const QString kNotRegular = QStringLiteral("通常のファイルではありません");

// One device name to refuse, with the label its test case goes by.
struct ReservedCase
{
    const char *name;
    const char16_t *file;
};

class ReservedNames : public ::testing::TestWithParam<ReservedCase>
{
protected:
    TestFolder folder;
};

TEST_P(ReservedNames, areRefusedAsNoFileByEveryReadAndWrite)
{
    // The device name is the last part of a full path inside the test folder, so a check that knew
    // only the bare name would miss it.
    const QString path = folder.filePath(QString::fromUtf16(GetParam().file));
    FileError error;
    EXPECT_FALSE(safefile::read(path, safefile::kTextFileLimit, &error));
    EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
    // Cleared before each further call, so that the text of the call before cannot satisfy the
    // next check.
    error = {};
    EXPECT_FALSE(safefile::replace(path, kOld, &error));
    EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
    error = {};
    EXPECT_FALSE(safefile::createNew(path, kOld, &error));
    EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
    error = {};
    EXPECT_FALSE(safefile::append(path, kOld, &error));
    EXPECT_TRUE(error.text.contains(kNotRegular)) << error.text.toStdString();
    EXPECT_FALSE(safefile::stampOf(path));
}

// The names vary in letter case and in having an extension or not, since Windows keeps them
// reserved in all these forms.
INSTANTIATE_TEST_SUITE_P(Win32, ReservedNames,
                         ::testing::Values(ReservedCase{"con", u"CON"}, ReservedCase{"nulWithExtension", u"nul.ini"},
                                           ReservedCase{"com1", u"COM1.INI"}, ReservedCase{"lpt9", u"lpt9.txt"},
                                           ReservedCase{"aux", u"Aux"}),
                         named::CaseName());

TEST(Win32Files, aReplaceThatCannotBeWrittenKeepsTheOldFileAndSaysWhy)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("site.ini"), kOld);
    const std::wstring path = folder.filePath(QStringLiteral("site.ini")).toStdWString();
    // The read-only attribute is what makes the replace fail. Without it the checks below would
    // prove nothing, hence the ASSERT.
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    FileError error;
    EXPECT_FALSE(safefile::replace(folder.filePath(QStringLiteral("site.ini")), "new", &error));
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.text.isEmpty());
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(folder.readBytes(QStringLiteral("site.ini")), kOld);
    // The listing must hold exactly one name, so a temporary file left by the failed replace would
    // show up as a second.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("site.ini")})
        << "no new file is left beside it";
}

TEST(Win32Files, aReplaceWritesTheWholeNewFileInPlaceOfTheOld)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("site.ini"), kOld);
    EXPECT_TRUE(safefile::replace(folder.filePath(QStringLiteral("site.ini")), "new=2\r\n"));
    // Compared as whole bytes: the new text is shorter than the old, and nothing of the old may
    // follow it.
    EXPECT_EQ(folder.readBytes(QStringLiteral("site.ini")), QByteArray("new=2\r\n"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("site.ini")});
}

TEST(Win32Files, aNewFileNeverTakesAnExistingName)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("report.csv"), kOld);
    FileError error;
    EXPECT_FALSE(safefile::createNew(folder.filePath(QStringLiteral("report.csv")), "x", &error));
    // Tells a taken name apart from other failures to create, which a plain false could not.
    EXPECT_TRUE(safefile::isNameTaken(error)) << error.code;
    EXPECT_EQ(folder.readBytes(QStringLiteral("report.csv")), kOld);
    QString kept;
    // Moving the old file to the .bak name frees its own name, so the same createNew that failed
    // above now succeeds.
    EXPECT_TRUE(safefile::moveAside(folder.filePath(QStringLiteral("report.csv")), &kept));
    EXPECT_EQ(kept, folder.filePath(QStringLiteral("report.csv.bak")));
    EXPECT_TRUE(safefile::createNew(folder.filePath(QStringLiteral("report.csv")), "x"));
}

TEST(Win32Files, anAppendEndsACutLineFirstAndALogIsMovedAsideAtItsBound)
{
    TestFolder folder;
    const QString log = folder.filePath(QStringLiteral("SYSTEM.LOG"));
    // Three bytes without a line end, as an interrupted write leaves them. The append has to add
    // CR LF before its own text.
    folder.writeBytes(QStringLiteral("SYSTEM.LOG"), "cut");
    EXPECT_TRUE(safefile::append(log, "line\r\n"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("SYSTEM.LOG")), QByteArray("cut\r\nline\r\n"));
    // The log holds 11 bytes and 42 more are to come, against a bound of 32. The old 11 alone are
    // below it, so the incoming bytes must count too. The new line is longer than the bound itself
    // and is still written whole, to the fresh log.
    EXPECT_TRUE(safefile::append(log, QByteArray(40, 'x') + "\r\n", nullptr, 32));
    EXPECT_EQ(folder.readBytes(QStringLiteral("SYSTEM.LOG.1")), QByteArray("cut\r\nline\r\n"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("SYSTEM.LOG")), QByteArray(40, 'x') + "\r\n");
}

} // namespace
