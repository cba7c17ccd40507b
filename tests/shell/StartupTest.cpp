/*
 * Runs the program's startup sequence against a temporary folder, with the loading of tables and
 * the opening of windows replaced by steps that only note that they were called. Each case
 * arranges the files or a step's answer, calls RunStartup once and checks its result, the order of
 * the noted calls, the message boxes and SYSTEM.LOG. Together they fix the order of the checks:
 * code page, writable folder, DEFAULT.CFG, code tables, pictures, then the windows. A failure at
 * one stage must keep the later ones from running.
 */
#include "Cp932.h"
#include "Globals.h"
#include "PrintQString.h"
#include "ProgramFolder.h"
#include "ScriptedToolkit.h"
#include "Startup.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The steps capture this and write to calls, so they are valid just as long as the fixture object.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Notes the call before answering, so a failed load appears in calls as well. The message
        // argument is left untouched.
        steps.loadCodeTables = [this](QString *) {
            calls << QStringLiteral("tables");
            return tablesLoad;
        };
        steps.showMainWindow = [this] { calls << QStringLiteral("main"); };
        steps.loadDiagnosticsWindow = [this] { calls << QStringLiteral("diagnostics"); };
    }

    // One byte per file is enough: the tables step is replaced, so these cases need the files to
    // exist, not to be readable as settings or pictures.
    void installAll()
    {
        for (const char *name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"})
            folder.writeBytes(QString::fromLatin1(name), "x");
    }

    QStringList logLines() const
    {
        return QString::fromLatin1(folder.readBytes(QStringLiteral("SYSTEM.LOG")))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    TestFolder folder;
    ScriptedToolkit kit;
    StartupSteps steps;
    QStringList calls;
    // The answer of the tables step; false stands for a DEFAULT.CFG that exists but cannot be
    // used.
    bool tablesLoad = true;
};

TEST_F(StartupTest, allFilesPresentOpensTheWindowsInTheFType)
{
    installAll();
    // Both globals start with leftovers, so the checks below show that startup sets them itself: 5
    // becomes 6 and the path becomes empty.
    G_ModelType = 5;
    G_SettingsPath = QStringLiteral("/tmp/x.INI");
    EXPECT_EQ(RunStartup(steps), StartupResult::Started);
    EXPECT_EQ(calls, QStringList({"tables", "main", "diagnostics"}));
    EXPECT_EQ(G_ModelType, 6);
    EXPECT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_FALSE(G_EndRequested);
    EXPECT_FALSE(kit.waitCursorOn());
    EXPECT_TRUE(kit.boxes().isEmpty());
    // A start without errors does not even create the log.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("SYSTEM.LOG"))));
}

TEST_F(StartupTest, missingDefaultCfgLogsOnceShowsTheBoxAndOpensNothing)
{
    // Nothing was installed, so the pictures are missing too; the result shows that DEFAULT.CFG is
    // checked first and ends the start.
    EXPECT_EQ(RunStartup(steps), StartupResult::MissingDefaultCfg);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(G_EndRequested);
    EXPECT_FALSE(kit.waitCursorOn());

    const QByteArray log = folder.readBytes(QStringLiteral("SYSTEM.LOG"));
    // The count of line ends is the count of entries, so this catches an error logged twice on its
    // way out.
    EXPECT_EQ(log.count("\r\n"), 1);
    EXPECT_TRUE(log.contains(" 0:"));
    EXPECT_TRUE(log.endsWith(")mdlMain.(0)\r\n"));

    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, QStringLiteral("コード変換用ファイルが見つかりません。\r\n再セットアップして下さい。"));
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("プログラム起動エラー"));
    EXPECT_EQ(kit.boxes()[0].icon, MsgIcon::None);
}

TEST_F(StartupTest, aFolderNamedDefaultCfgCountsAsMissing)
{
    installAll();
    // The file has to go first, as a folder cannot be created under a name already in use.
    QFile::remove(folder.filePath(QStringLiteral("DEFAULT.CFG")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("DEFAULT.CFG")));
    EXPECT_EQ(RunStartup(steps), StartupResult::MissingDefaultCfg);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(StartupTest, aMissingPictureEndsAfterTheCodeTablesWereLoaded)
{
    installAll();
    QFile::remove(folder.filePath(QStringLiteral("Step2.bmp")));
    EXPECT_EQ(RunStartup(steps), StartupResult::MissingPictures);
    // The tables are loaded before the pictures are looked for, and no window follows.
    EXPECT_EQ(calls, QStringList({"tables"}));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, QStringLiteral("転送説明用ファイルが見つかりません。\r\n再セットアップして下さい。"));
    EXPECT_EQ(folder.readBytes(QStringLiteral("SYSTEM.LOG")).count("\r\n"), 1);
}

TEST_F(StartupTest, aMalformedDefaultCfgEndsWithoutAWindow)
{
    installAll();
    // All files are present, so only the step's answer can end this start.
    tablesLoad = false;
    EXPECT_EQ(RunStartup(steps), StartupResult::BadDefaultCfg);
    EXPECT_EQ(calls, QStringList({"tables"}));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("プログラム起動エラー"));
    EXPECT_TRUE(G_EndRequested);
}

TEST_F(StartupTest, aWritableFolderThatCannotBeCreatedEndsFirstNamingIt)
{
    installAll();
    // A plain file where a parent folder is needed makes creation fail whatever rights the user
    // running the test has.
    folder.writeBytes(QStringLiteral("plain"), "x");
    const QString blocked = folder.filePath(QStringLiteral("plain/cv7f"));
    SetProgramFolder(blocked);

    EXPECT_EQ(RunStartup(steps), StartupResult::NoWritableFolder);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(G_EndRequested);
    EXPECT_FALSE(kit.waitCursorOn());
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("プログラム起動エラー"));
    EXPECT_EQ(kit.boxes()[0].text,
              QStringLiteral("データを保存するフォルダを作成できません。\r\n") + QDir::toNativeSeparators(blocked) +
                  QStringLiteral("\r\nフォルダの場所と書き込みの権限を確認して下さい。"));
}

TEST_F(StartupTest, aMissingWritableFolderIsCreatedAndTheLogGoesThere)
{
    // Several levels are missing here, so the parents have to be created along with the last
    // folder.
    const QString fresh = folder.filePath(QStringLiteral("home/.local/share/cv7f"));
    SetProgramFolder(fresh);

    // The missing DEFAULT.CFG is wanted here: it gives startup an error to log, which shows where
    // the log goes.
    EXPECT_EQ(RunStartup(steps), StartupResult::MissingDefaultCfg);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_TRUE(QFile::exists(fresh + QStringLiteral("/SYSTEM.LOG")));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(QStringLiteral("コード変換用ファイルが見つかりません。")));
}

// Without the system's code page 932 converter every file would be read and written as "?":
// the program says so and ends before it touches any file.
TEST_F(StartupTest, withoutTheCodePageConverterItEndsBeforeAnyFile)
{
    installAll();
    steps.codePageAvailable = [] { return false; };

    EXPECT_EQ(RunStartup(steps), StartupResult::NoCodePage);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(G_EndRequested);
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("プログラム起動エラー"));
    EXPECT_TRUE(kit.boxes()[0].text.startsWith(
        QStringLiteral("文字コード（シフトJIS、コードページ932）の変換ができません。")));
    // The log is written in code page 932 too, so this failure is told by the box alone.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("SYSTEM.LOG"))));
}

TEST(CodePage, theSystemsConverterIsMicrosoftsTable)
{
    EXPECT_TRUE(cp932::isAvailable());
}

TEST(ProgramFolder, prefsPathIsNamedAfterTheProgram)
{
    // Creating the TestFolder is enough to make it the program folder, which is why both paths
    // below lie in it.
    TestFolder folder;
    EXPECT_EQ(GetPrefsPath(), folder.filePath(QStringLiteral("cv7f.CFG")));
    EXPECT_EQ(GetDefaultCfgPath(), folder.filePath(QStringLiteral("DEFAULT.CFG")));
    // A folder that exists is still no file, and an empty path is answered with false.
    EXPECT_FALSE(FileExists(folder.path()));
    EXPECT_FALSE(FileExists(QString()));
}

} // namespace
