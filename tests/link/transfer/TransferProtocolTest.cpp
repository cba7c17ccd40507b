/*
 * Checks the pure text and number steps of the transfer protocol through tables of cases: judging
 * a version reply, turning bytes done into a percentage, building requests, and cutting a model
 * code out of received bytes. Each table row becomes its own test, so one failing row does not
 * hide the others. The version test works on the global G_DeviceVersion and sets it first, so the
 * rows do not depend on their order. The model code test passes in a buffer that the call
 * shortens, and checks what stays in it.
 */
#include "TransferProtocol.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    const char *reply;
    qint32 version;
    const char *text; // G_DeviceVersion afterwards, starting from "9.99"
    bool supported;
};

class VersionReply : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionReply, isParsedAndJudged)
{
    const VersionCase &c = GetParam();
    // A starting text that no row's reply yields, so a rejected reply can be told from one that
    // rewrote the text.
    G_DeviceVersion = QStringLiteral("9.99");
    const qint32 version = ParseDeviceVersion(QString::fromLatin1(c.reply));
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(G_DeviceVersion, QString::fromLatin1(c.text));
    EXPECT_EQ(IsVersionSupported(version), c.supported);
}

// The number comes from the first three characters, the text from the whole reply: "1234" gives
// 123 but "1.234". A short or non-digit reply gives 0, which counts as unsupported, and leaves the
// text alone. 99 and 200 lie just outside the supported numbers.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReply,
    ::testing::Values(VersionCase{"123", 123, "1.23", true}, VersionCase{"100", 100, "1.00", true},
                      VersionCase{"199", 199, "1.99", true}, VersionCase{"200", 200, "2.00", false},
                      VersionCase{"099", 99, "0.99", false}, VersionCase{"12A", 0, "9.99", false},
                      VersionCase{"1234", 123, "1.234", true}, VersionCase{"12", 0, "9.99", false},
                      VersionCase{"", 0, "9.99", false}, VersionCase{" 12", 0, "9.99", false}));

struct ProgressCase
{
    qint32 done;
    qint32 total;
    qint16 percent;
};

class Progress : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(Progress, roundsHalvesToEven)
{
    EXPECT_EQ(CalcProgress(GetParam().done, GetParam().total), GetParam().percent);
}

// Exact halves go to the even neighbour: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38. More
// done than the total still gives 100, and so does a total of zero, which must not be divided by.
INSTANTIATE_TEST_SUITE_P(Steps, Progress,
                         ::testing::Values(ProgressCase{64, 256, 25}, ProgressCase{1, 8, 12},
                                           ProgressCase{3, 8, 38}, ProgressCase{5, 8, 62},
                                           ProgressCase{1, 200, 0}, ProgressCase{3, 200, 2},
                                           ProgressCase{64, 3000, 2}, ProgressCase{4096, 4096, 100},
                                           ProgressCase{4096, 4090, 100}, ProgressCase{64, 0, 100}));

TEST(WireFormat, requestsCarryTheAddressInFourUpperCaseHexDigits)
{
    EXPECT_EQ(ReadRequest(0x20), QByteArray("RO0020\r"));
    EXPECT_EQ(WriteRequest(0xFE0), QByteArray("WO0FE0\r"));
    EXPECT_EQ(BlockAddress(0xABC), QStringLiteral("0ABC"));
}

} // namespace

namespace {

struct ModelCodeBytesCase
{
    const char *pending;
    const char *code; // nullptr: none yet
    const char *left;
    const char *dropped;
};

class ModelCodeBytes : public ::testing::TestWithParam<ModelCodeBytesCase>
{
};

} // namespace

TEST_P(ModelCodeBytes, giveTheCodeOnceWholeAndDropAPieceWhoseStartWasLost)
{
    QByteArray pending(GetParam().pending);
    QByteArray dropped;
    // A code is three bytes plus one closing byte. In "1F\rC1A\r" the first carriage return comes
    // too early, so "1F\r" is dropped and C1A is taken; a lone "C1" stays in the buffer for the
    // bytes to come.
    const std::optional<QByteArray> code = TakeModelCode(pending, &dropped);
    if (GetParam().code) {
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, QByteArray(GetParam().code));
    } else {
        EXPECT_FALSE(code.has_value());
    }
    EXPECT_EQ(pending, QByteArray(GetParam().left));
    EXPECT_EQ(dropped, QByteArray(GetParam().dropped));
}

INSTANTIATE_TEST_SUITE_P(Pieces, ModelCodeBytes,
                         ::testing::Values(ModelCodeBytesCase{"C1F\r", "C1F", "", ""},
                                           ModelCodeBytesCase{"C1", nullptr, "C1", ""},
                                           ModelCodeBytesCase{"", nullptr, "", ""},
                                           ModelCodeBytesCase{"F\r", nullptr, "", "F\r"},
                                           ModelCodeBytesCase{"1F\rC1A\r", "C1A", "", "1F\r"},
                                           ModelCodeBytesCase{"\r\rC1", nullptr, "C1", "\r\r"},
                                           // Four bytes of something else are still a code: an
                                           // unknown one, which the transfer reports.
                                           ModelCodeBytesCase{"XYZW", "XYZ", "", ""}));
