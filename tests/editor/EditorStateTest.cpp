/*
 * Checks that the character kinds follow the configuration file as it stands when they are loaded
 * or shown. Each test writes that file into its own folder first, then calls ShowMessageTexts or
 * LoadCharKinds and examines the shared G_Settings. The system log tells whether loading found
 * something missing.
 */
#include "CharKinds.h"
#include "DeviceSettings.h"
#include "EditorState.h"
#include "OptsFixture.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// The main window's side of the character kinds: the kinds it offers and the record it shows.
class CharKindsTest : public ::testing::Test
{
protected:
    TestFolder folder;
};

TEST_F(CharKindsTest, showingReadsTheFileAsItIsNow)
{
    WriteDefaultCfg(folder, CharKindLines());
    ShowMessageTexts();
    EXPECT_EQ(G_Settings.intMaxNarrowChars, 40);

    QStringList lines = CharKindLines();
    lines.replaceInStrings(QStringLiteral("半角3=40"), QStringLiteral("半角3=30"));
    WriteDefaultCfg(folder, lines);
    ShowMessageTexts();
    EXPECT_EQ(G_Settings.intMaxNarrowChars, 30);
}

TEST_F(CharKindsTest, loadingKeepsTheChoicesAndLoadsKindThree)
{
    WriteDefaultCfg(folder, CharKindLines());
    SetDefaultSettings(G_Settings);
    // Raised beforehand, so the check after the load shows that the flag is up again at the end.
    blnFormReady = true;
    EXPECT_TRUE(LoadCharKinds());
    EXPECT_TRUE(blnFormReady);
    EXPECT_EQ(G_CharKindNames.size(), 4);
    EXPECT_EQ(G_Settings.intMojiLimit, 3);
    EXPECT_EQ(G_Settings.intMaxWideChars, 40);
    EXPECT_TRUE(folder.readBytes(QStringLiteral("SYSTEM.LOG")).isEmpty());
}

TEST_F(CharKindsTest, aFileWithoutKindThreeIsLoggedAndKindThreeTakesDefaults)
{
    // Four lines make up a kind, so twelve lines stop just before kind 3.
    QStringList lines = CharKindLines().mid(0, 12); // kinds 0 to 2
    WriteDefaultCfg(folder, lines);
    SetDefaultSettings(G_Settings);
    EXPECT_FALSE(LoadCharKinds());
    EXPECT_EQ(G_Settings.intMojiLimit, 3);
    EXPECT_EQ(G_Settings.intMaxNarrowChars, 0);
    EXPECT_TRUE(folder.readBytes(QStringLiteral("SYSTEM.LOG")).contains("LoadCharKinds()"));
}

} // namespace
