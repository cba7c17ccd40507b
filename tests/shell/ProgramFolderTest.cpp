// Where the program reads its data and writes its files: the portable folder, an installation
// with its data in share/cv7f, and the per-user folder.
#include "ProgramFolder.h"
#include "NamedCase.h"
#include "PrintQString.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


inline void PrintTo(const FolderLayout &layout, std::ostream *os)
{
    *os << "{data " << layout.dataFolder.toStdString() << ", writable " << layout.writableFolder.toStdString()
        << '}';
}

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// Sets an environment variable (or removes it) for one test and puts the old value back.
// What lies around the executable's folder <root>/bin.
struct LayoutCase
{
    const char *name;
    bool defaultCfgInBin;
    // "dir": share/cv7f is a folder; "file": a file of that name; nullptr: nothing there.
    const char *shareEntry;
    bool binWritable;
    // "bin", "share" or "user"
    const char *data;
    const char *writable;
};

class FolderLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
protected:
    QString place(const char *which) const
    {
        const QString key = QString::fromLatin1(which);
        if (key == QLatin1String("bin"))
            return root.filePath(QStringLiteral("bin"));
        if (key == QLatin1String("share"))
            return root.filePath(QStringLiteral("share/cv7f"));
        return user;
    }

    QTemporaryDir root;
    const QString user = QStringLiteral("/home/someone/.local/share/cv7f");
};

TEST_P(FolderLayoutTest, choosesTheDataAndWritableFolders)
{
    const LayoutCase &c = GetParam();
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("bin")));
    if (c.defaultCfgInBin) {
        QFile cfg(root.filePath(QStringLiteral("bin/DEFAULT.CFG")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    }
    if (c.shareEntry && QByteArray(c.shareEntry) == "dir") {
        ASSERT_TRUE(dir.mkpath(QStringLiteral("share/cv7f")));
    } else if (c.shareEntry) {
        ASSERT_TRUE(dir.mkpath(QStringLiteral("share")));
        QFile file(root.filePath(QStringLiteral("share/cv7f")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The executable's folder as applicationDirPath gives it, with no trailing separator; a
    // trailing one must not change the answer.
    for (const QString &bin : {root.filePath(QStringLiteral("bin")), root.filePath(QStringLiteral("bin/"))}) {
        const FolderLayout layout = ResolveFolderLayout(bin, c.binWritable, user);
        EXPECT_EQ(layout.dataFolder, place(c.data)) << bin.toStdString();
        EXPECT_EQ(layout.writableFolder, place(c.writable)) << bin.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FolderLayoutTest,
    ::testing::Values(LayoutCase{"portable", true, nullptr, true, "bin", "bin"},
                      LayoutCase{"portableBesideAnInstallation", true, "dir", true, "bin", "bin"},
                      LayoutCase{"portableReadOnly", true, nullptr, false, "bin", "user"},
                      LayoutCase{"installed", false, "dir", false, "share", "user"},
                      LayoutCase{"installedInAWritableFolder", false, "dir", true, "share", "user"},
                      LayoutCase{"nothingInstalled", false, nullptr, true, "bin", "bin"},
                      LayoutCase{"shareEntryIsAFile", false, "file", true, "bin", "bin"}),
    named::CaseName());

TEST(FolderLayout, aFolderNamedDefaultCfgDoesNotMakeAPortableFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin/DEFAULT.CFG")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("share/cv7f")));
    const FolderLayout layout =
        ResolveFolderLayout(root.filePath(QStringLiteral("bin")), true, QStringLiteral("/u"));
    EXPECT_EQ(layout, (FolderLayout{root.filePath(QStringLiteral("share/cv7f")), QStringLiteral("/u")}));
}

TEST(ProgramFolderOverride, isBothTheDataAndTheWritableFolder)
{
    TestFolder folder;
    EXPECT_EQ(CurrentFolderLayout(), (FolderLayout{folder.path(), folder.path()}));
    EXPECT_EQ(DataFilePath(QStringLiteral("Step1.bmp")), folder.filePath(QStringLiteral("Step1.bmp")));
    EXPECT_EQ(WritableFilePath(QStringLiteral("backup.ini")), folder.filePath(QStringLiteral("backup.ini")));
    EXPECT_EQ(WritableFolder(), folder.path());
}

TEST(EnsureWritableFolder, createsAMissingFolderWithItsParents)
{
    TestFolder folder;
    const QString nested = folder.filePath(QStringLiteral("a/b/cv7f"));
    SetProgramFolder(nested);
    EXPECT_TRUE(EnsureWritableFolder());
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(EnsureWritableFolder()) << "an existing folder is fine";
}

TEST(EnsureWritableFolder, failsWhereAFileStandsInTheWay)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("plain"), "x");
    SetProgramFolder(folder.filePath(QStringLiteral("plain/cv7f")));
    EXPECT_FALSE(EnsureWritableFolder());
    SetProgramFolder(folder.filePath(QStringLiteral("plain")));
    EXPECT_FALSE(EnsureWritableFolder()) << "a file is no folder";
}

} // namespace
