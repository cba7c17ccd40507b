// The program's formatting under a system locale that is not Japanese (ctest runs with
// LC_ALL=C.UTF-8): this test has its own main, which does what the program's main does before
// the application object is made.
#include "DesktopLocale.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>

namespace {

QByteArray g_allBefore;

TEST(JapaneseLocale, theFileDialogsListShowsDatesSizesAndTypesAsInJapan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();

    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    QTRY_COMPARE(model.rowCount(root), 2);
    const QModelIndex folder = model.index(dir.filePath(QStringLiteral("sub")));
    const QModelIndex text = model.index(dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(model.index(folder.row(), 2, root).data().toString(), QStringLiteral("フォルダ"));
    EXPECT_EQ(model.index(text.row(), 1, root).data().toString(), QStringLiteral("1,000 バイト"));
    const QDateTime modified = QFileInfo(file).lastModified();
    EXPECT_EQ(model.index(text.row(), 3, root).data().toString(),
              QLocale(QLocale::Japanese, QLocale::Japan).toString(modified, QLocale::ShortFormat));
}

// Programs this one starts, and the C library, keep the user's locale.
TEST(JapaneseLocale, theEnvironmentAndTheCLibraryKeepTheUsersLocale)
{
    EXPECT_EQ(qgetenv("LC_ALL"), g_allBefore);
    EXPECT_FALSE(qEnvironmentVariableIsSet("LANGUAGE"));
    EXPECT_STRNE(std::setlocale(LC_TIME, nullptr), "ja_JP.UTF-8");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    g_allBefore = qgetenv("LC_ALL");
    desktop::UseJapaneseLocale();
    QApplication app(argc, argv);
    desktop::InstallQtJapanese(&app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
