// The tool's commands open and image settings files with the variant and the record as values: a
// file opened leaves the program's variant and record as they were, so the next file a command
// opens (the next entry of a plan, the second file of a comparison) takes the defaults it is
// given, not those of the file before it.
#include "CliTestSupport.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"
#include "RecordAsShown.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ToolRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramFolder(folder);
        G_ModelType = model::FType;
        SetDefaultSettings(G_Settings, model::FType);
        G_Settings.strTelNum(1) = QStringLiteral("0311112222");
    }

    TestFolder folder;
};

TEST_F(ToolRecords, openingAndImagingAFileLeaveTheProgramsVariantAndRecordAsTheyWere)
{
    const DeviceSettings before = G_Settings;
    const QString aType = WriteSettings(folder, QStringLiteral("a.ini"), SendableSettings(model::AType));

    const std::optional<DeviceSettings> opened = OpenSettingsAsShown(aType);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->intModelType, model::AType);
    const std::optional<ImageOfFile> image = BuildImageOfSettingsFile(aType);
    ASSERT_TRUE(image);

    EXPECT_EQ(G_ModelType, model::FType);
    EXPECT_TRUE(G_Settings == before) << "the program's record is not the file's";
    std::array<quint8, eeprom::kBufferSize> expected{};
    const qint32 length = BuildEepromImage(*opened, expected);
    ASSERT_EQ(image->length, length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + length, image->image.begin()))
        << "the image is the opened file's";
}

TEST_F(ToolRecords, aFileWithoutItsVariantOpenedAfterAnotherTakesTheDefaultsItIsGiven)
{
    const QString aType = WriteSettings(folder, QStringLiteral("a.ini"), SendableSettings(model::AType));
    const QString bare = folder.filePath(QStringLiteral("bare.ini"));
    textfile::writeLines(bare, {QStringLiteral("[設定]"), QStringLiteral("電話番号1=0120000000")});

    ASSERT_TRUE(OpenSettingsAsShown(aType));
    const std::optional<DeviceSettings> next = OpenSettingsAsShown(bare);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->intModelType, kStartModel) << "the first file's variant does not carry over";
    const std::optional<DeviceSettings> asA = OpenSettingsAsShown(bare, model::AType);
    ASSERT_TRUE(asA);
    EXPECT_EQ(asA->intModelType, model::AType);
}

} // namespace
