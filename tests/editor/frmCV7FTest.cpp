#include "EditorState.h"
#include "Globals.h"
#include "TestFolder.h"
#include "frmCV7F.h"

#include <QTabBar>
#include <gtest/gtest.h>

namespace {

TEST(frmCV7F, eachTabEnablesItsOwnPageOnly)
{
    TestFolder folder;
    frmCV7F window;
    QTabBar *tabs = window.findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("通報先の設定"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("全体の設定"));

    for (int tab : {1, 0}) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(intLastTab, tab + 1);
        EXPECT_EQ(window.Picture1(tab)->isEnabled(), true);
        EXPECT_EQ(window.Picture1(1 - tab)->isEnabled(), false);
    }
}

} // namespace
