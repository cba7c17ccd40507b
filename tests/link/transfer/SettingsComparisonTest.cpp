// Two settings files' records judged as devices written with them would hold them.
#include "SettingsComparison.h"
#include "Globals.h"

#include <gtest/gtest.h>

namespace {

DeviceSettings siteRecord()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    s.intCallTimer = 30;
    return s;
}

TEST(SettingsFilesComparison, onlyWhatAWrittenDeviceWouldHoldDiffersWithEachRecordsOwnValues)
{
    const DeviceSettings first = siteRecord();
    DeviceSettings second = first;
    // Neither reaches the device: the character limits are the window's, and the accepted
    // numbers end at the first blank one.
    second.intMaxWideChars = 20;
    second.strRecNumber(2) = QStringLiteral("0459998888");
    second.intCallTimer = 45;
    second.strTelNum(1) = QStringLiteral("0471234567");

    const QList<SettingsDifference> differences = CompareSettingsFiles(first, second);
    ASSERT_EQ(differences.size(), 2);
    // In the order a saved file holds the keys.
    EXPECT_EQ(differences[0].key, QStringLiteral("電話番号1"));
    EXPECT_EQ(differences[0].value, QStringLiteral("0312345678"));
    EXPECT_EQ(differences[0].otherValue, QStringLiteral("0471234567"));
    EXPECT_EQ(differences[1].key, QStringLiteral("呼出タイマー"));
    EXPECT_EQ(differences[1].value, QStringLiteral("30"));
    EXPECT_EQ(differences[1].otherValue, QStringLiteral("45"));

    EXPECT_TRUE(CompareSettingsFiles(first, first).isEmpty());
    // Judged the same way whichever comes first.
    EXPECT_EQ(CompareSettingsFiles(second, first).size(), 2);
}

} // namespace
