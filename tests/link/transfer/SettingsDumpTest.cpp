/*
 * Builds an EEPROM image from a known settings record, turns it into the readable dump and checks
 * pieces of that text. The fixture works in the order record, image, dump, and its tests only read
 * the results. Codes whose place the builder chooses are looked up in the same image through their
 * pointers instead of being written out. The last test leaves the fixture out and dumps a damaged
 * image.
 */
#include "SettingsDump.h"
#include "ComuniStatus.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Image = std::array<quint8, eeprom::kBufferSize>;

class SettingsDumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDefaultSettings(record, 6);
        record.strSikibetu = QStringLiteral("テスト");
        for (int i = 1; i <= 12; ++i)
            record.strMessage(i).clear();
        record.strMessage(2) = QStringLiteral("火災発生");
        record.strCenter(1) = QStringLiteral("D9");
        record.strRecNumber(1) = QStringLiteral("0312345678");
        record.strRecNumber(2) = QStringLiteral("09011112222");
        // The dump shows this time and the next divided by ten: 705 becomes 70, which is 0046, and
        // 600000 becomes 60000, which is EA60. Undivided, 600000 would not fit into two bytes.
        record.lngCT(1) = 705;
        record.lngBlackOutTime = 600000;
        length = BuildEepromImage(record, image);
        ASSERT_GT(length, 0);
        dump = ComposeSettingsDump(image, length);
    }

    // Follows the two-byte pointer at pointerAt, low byte first, and gives the terminated bytes it
    // leads to in hex. A pointer that leads to none gives an empty string.
    QString codeAt(int pointerAt) const
    {
        const int offset =
            image[static_cast<size_t>(pointerAt)] + 256 * image[static_cast<size_t>(pointerAt) + 1];
        const auto bytes = TerminatedBytesAt(image, offset);
        return bytes ? BytesToHex(std::span(reinterpret_cast<const quint8 *>(bytes->constData()),
                                            static_cast<size_t>(bytes->size())))
                     : QString();
    }

    TestFolder folder;
    DeviceSettings record;
    Image image{};
    qint32 length = 0;
    QString dump;
};

TEST_F(SettingsDumpTest, fixedPartShowsEachFieldInHexWithTwoByteTimesHighByteFirst)
{
    EXPECT_TRUE(dump.startsWith(QStringLiteral("Corvane 7Fの設定\r\n\r\n設定情報1　　　：")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\r\n電話番号1　　　：FFFFFFFFFFFFFFFFFFFFFFFF\r\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\r\nチャタリング時間1:0046\r\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\r\n停電判定時間:EA60\r\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\r\n外部EEPROMﾃﾞｰﾀ ：") +
                              BytesToHex(std::span(image).first(static_cast<size_t>(length))) +
                              QStringLiteral("\r\n")));
}

TEST_F(SettingsDumpTest, messagesShowTheirCodeAndTextAndAnEmptyOneOnlyItsLabel)
{
    EXPECT_TRUE(dump.contains(QStringLiteral("識別コード：") + codeAt(eeprom::kSikibetuAt) +
                              QStringLiteral("[テスト）]\r\n入力１ＯＮ：入力１ＯＦＦ：") +
                              codeAt(eeprom::kMessageAt + 2) +
                              QStringLiteral("[火災発生]\r\n入力２ＯＮ：入力２ＯＦＦ：")));
    EXPECT_TRUE(dump.contains(
        QStringLiteral("入力４ＯＦＦ：全解除：停電：復電：定期通報：携帯メールセンター０：D9FF\r\n"
                       "携帯メールセンター１：\r\n")));
}

TEST_F(SettingsDumpTest, callerNumbersFollowTheirLabelOnePerLine)
{
    // Ten digits fill five bytes and FF follows them; eleven digits leave half a byte, which an F
    // fills.
    EXPECT_TRUE(dump.endsWith(QStringLiteral("携帯メールセンター５：\r\n認証用電話番号：\r\n0312345678FF\r\n"
                                             "09011112222F\r\n")));
}

TEST(SettingsDumpOfBadImage, pointersOutsideTheBufferGiveEmptyStrings)
{
    Image image;
    image.fill(0xFF);
    image[eeprom::kRecTableAt] = 0xF0; // table at 0x0FF0: its entries point far outside
    image[eeprom::kRecTableAt + 1] = 0x0F;
    // The length lies far past the array too, like the pointers of FFFF, and the dump must still
    // come out with its labels.
    const QString dump = ComposeSettingsDump(image, 99999);
    EXPECT_TRUE(dump.contains(QStringLiteral("識別コード：[]\r\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("携帯メールセンター０：\r\n")));
    EXPECT_TRUE(dump.endsWith(QStringLiteral("認証用電話番号：\r\n") + QStringLiteral("\r\n").repeated(8)));
}

} // namespace
