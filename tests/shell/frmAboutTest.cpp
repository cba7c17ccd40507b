/*
 * Checks that the about window blocks the main window while it is open and gives it back however
 * it is closed. One parameterized test runs through the ways of closing, and a separate one covers
 * a model code the window does not know.
 */
#include "Globals.h"
#include "NamedCase.h"
#include "TestFolder.h"
#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// A way of closing, held as a function so that one test body serves clicks, keys and close()
// alike.
struct CloseWay
{
    const char *name;
    std::function<void(frmAbout *)> close;
};

class frmAboutClose : public ::testing::TestWithParam<CloseWay>
{
};

TEST_P(frmAboutClose, everyWayOfClosingEnablesTheMainWindowAgain)
{
    TestFolder folder;
    G_ModelType = 5; // an A-type file is open: the title still names the F-type product
    QWidget mainWindow;
    mainWindow.show();
    auto *about = new frmAbout(&mainWindow);
    about->show();
    // Keys and clicks are sent only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));

    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("非常通報装置 Corvane 7F 専用設定ソフトウェア\r\n\r\n本ソフトウェアは非売品です。"));
    EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 1.0.1"));
    EXPECT_TRUE(about->findChild<QLabel *>(QStringLiteral("lblDescription"))->text().isEmpty());

    GetParam().close(about);
    // Lets events still queued by the closing run before the main window is checked.
    QTest::qWait(0);
    EXPECT_TRUE(mainWindow.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, frmAboutClose,
    ::testing::Values(
        CloseWay{"ok", [](frmAbout *w) { QTest::mouseClick(w->findChild<QPushButton *>("cmdOK"), Qt::LeftButton); }},
        CloseWay{"escape", [](frmAbout *w) { QTest::keyClick(w, Qt::Key_Escape); }},
        CloseWay{"enter", [](frmAbout *w) { QTest::keyClick(w, Qt::Key_Return); }},
        CloseWay{"closeBox", [](frmAbout *w) { w->close(); }}),
    named::CaseName());

TEST(frmAbout, anUnknownModelCodeLeavesTheMainWindowAlone)
{
    TestFolder folder;
    G_ModelType = 0;
    QWidget mainWindow;
    auto *about = new frmAbout(&mainWindow);
    // Checked before any close, so it shows the main window was not disabled at all, rather than
    // enabled again.
    EXPECT_TRUE(mainWindow.isEnabled());
    about->close();
}

} // namespace
