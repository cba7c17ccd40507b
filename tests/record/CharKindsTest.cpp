/*
 * Tests how character kinds are loaded from DEFAULT.CFG and how the message texts of a record are
 * brought into line with them. A test passes its config lines to the fixture, which writes the
 * file and loads a table from it. The table is then queried directly or handed, with a record, to
 * NormalizeMessageTexts. The record starts from the default settings, so a test sets just the
 * fields it is about.
 */
#include "CharKinds.h"
#include "DeviceSettings.h"
#include "NamedCase.h"
#include "OptsFixture.h"
#include "ProgramFolder.h"
#include "RecordNormalization.h"

#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

class CharKindsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDefaultSettings(record); }

    // The file has to be written before the load: loadDefault() takes no path and reads the
    // DEFAULT.CFG that has just been put into the folder.
    CharKindTable kinds(const QStringList &lines)
    {
        WriteDefaultCfg(folder, lines);
        return CharKindTable::loadDefault();
    }

    TestFolder folder;
    DeviceSettings record;
};

TEST_F(CharKindsTest, kindsEndAtTheFirstMissingOrEmptyItem)
{
    // The empty ITEM2 ends the list, so ITEM3=d is never reached. Index 3 stays undefined although
    // the file has a key for it.
    const CharKindTable table = kinds({QStringLiteral("[文字数制限]"), QStringLiteral("ITEM0=a"),
                                       QStringLiteral("ITEM1=b"), QStringLiteral("ITEM2="),
                                       QStringLiteral("ITEM3=d")});
    EXPECT_EQ(table.names(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(table.isDefined(1));
    EXPECT_FALSE(table.isDefined(3));
}

TEST_F(CharKindsTest, missingAndUnreadableKeysTakeTheirDefaults)
{
    const CharKindTable table = kinds({QStringLiteral("[文字数制限]"), QStringLiteral("ITEM0=a"),
                                       QStringLiteral("全角0=many"), QStringLiteral("半角0=99999"),
                                       QStringLiteral("識別0=0")});
    // Starting from a default CharKind and changing one flag makes the comparison cover both
    // maxima as well: "many" is no number and 99999 is not accepted, so both must come out at
    // their defaults, while 識別0=0 is read as false.
    CharKind expected;
    expected.sikibetuUsable = false;
    EXPECT_EQ(table.kind(0), expected);
    // Kind 7 has no entry and none.cfg does not exist. Both lookups give a default kind instead of
    // failing.
    EXPECT_EQ(table.kind(7), CharKind{});
    EXPECT_EQ(CharKindTable::load(folder.filePath(QStringLiteral("none.cfg"))).kind(3), CharKind{});
}

TEST_F(CharKindsTest, showingAnyKindEndsWithKindThreeFromTheFile)
{
    // The stored 1, 7 and 9 match neither kind 1 (10 and 20) nor the expected result, so 3, 40 and
    // 40 can only have come from kind 3 in the file. The two flags cleared below likewise start
    // opposite to フリ3=True and 区点3=True.
    record.intMojiLimit = 1;
    record.intMaxWideChars = 7;
    record.intMaxNarrowChars = 9;
    record.blnKutenCode = false;
    record.blnFreeMessage = false;
    record.strSikibetu.clear();
    NormalizeMessageTexts(record, kinds(CharKindLines()));
    EXPECT_EQ(record.intMojiLimit, 3);
    EXPECT_EQ(record.intMaxWideChars, 40);
    EXPECT_EQ(record.intMaxNarrowChars, 40);
    EXPECT_TRUE(record.blnFreeMessage);
    EXPECT_FALSE(record.blnExtFreeMessage);
    EXPECT_TRUE(record.blnKutenCode);
    EXPECT_TRUE(record.blnSikibetuUsable);
}

struct SikibetuCase
{
    const char *name;
    qint16 recordKind;
    const char16_t *kind3Sikibetu; // the value of 識別3; nullptr leaves the key out
    // Whether 本社 is still in the record after normalizing.
    bool kept;
};

class SikibetuTest : public CharKindsTest, public ::testing::WithParamInterface<SikibetuCase>
{
};

TEST_P(SikibetuTest, identificationCodeIsEmptiedOnlyWhenKindThreeForbidsIt)
{
    QStringList lines = CharKindLines();
    // The fixture's own line must go before the case's value is added. The text has to equal that
    // line exactly, or nothing is removed and the case without the key would still have one. The
    // new line can go at the end because the fixture has a single section.
    lines.removeAll(QStringLiteral("識別3=True"));
    if (GetParam().kind3Sikibetu)
        lines << QStringLiteral("識別3=") + QString::fromUtf16(GetParam().kind3Sikibetu);
    record.intMojiLimit = GetParam().recordKind;
    record.strSikibetu = QStringLiteral("本社");
    NormalizeMessageTexts(record, kinds(lines));
    EXPECT_EQ(record.strSikibetu, GetParam().kept ? QStringLiteral("本社") : QString());
    // The flag is expected to follow kind 3 alone, whatever kind the record had. A missing key
    // counts as permission.
    const bool kind3Allows = !GetParam().kind3Sikibetu
                             || QString::fromUtf16(GetParam().kind3Sikibetu) != QStringLiteral("False");
    EXPECT_EQ(record.blnSikibetuUsable, kind3Allows);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SikibetuTest,
    ::testing::Values(SikibetuCase{"kind3Forbids", 0, u"False", false},
                      // The record's own kind is left behind for kind 3, which allows the code.
                      SikibetuCase{"onlyOwnKindForbids", 1, u"True", true},
                      SikibetuCase{"bothAllow", 2, u"True", true},
                      SikibetuCase{"missingKeyAllows", 2, nullptr, true},
                      SikibetuCase{"undefinedOwnKindImposesNothing", 9, u"True", true}),
    named::CaseName());

struct TrimCase
{
    const char *name;
    const char16_t *stored;
    const char16_t *shown;
};

class MessageTrimTest : public CharKindsTest, public ::testing::WithParamInterface<TrimCase>
{
};

TEST_P(MessageTrimTest, textsLoseWhatFollowsNulAndTrailingBlanks)
{
    const QString stored = QString::fromUtf16(GetParam().stored);
    const QString shown = QString::fromUtf16(GetParam().shown);
    const CharKindTable table = kinds(CharKindLines());
    // Each message gets a fresh copy of the record, so a failure points to one slot and earlier
    // texts cannot influence it.
    for (int m = 1; m <= 12; ++m) {
        DeviceSettings r = record;
        r.strMessage(m) = stored;
        NormalizeMessageTexts(r, table);
        EXPECT_EQ(r.strMessage(m), shown) << "message " << m;
    }
    // The identification code is trimmed like a message. This relies on 識別3=True in the fixture,
    // since a kind 3 that forbids the code would empty it whatever its text.
    record.strSikibetu = stored;
    NormalizeMessageTexts(record, table);
    EXPECT_EQ(record.strSikibetu, shown);
}

// U+3000 counts as a blank just like the ASCII space, also when the two are mixed: "火災" followed
// by U+3000, space, U+3000 becomes "火災". Blanks before or inside the text stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, MessageTrimTest,
    ::testing::Values(TrimCase{"nulCutsTheText", u"abc\u0000def   ", u"abc"},
                      TrimCase{"trailingBlanks", u"abc   ", u"abc"},
                      TrimCase{"leadingBlanksStay", u"  abc", u"  abc"},
                      TrimCase{"fullWidthTrailingBlanks", u"火災\u3000 \u3000", u"火災"},
                      TrimCase{"innerBlanksStay", u"a b\u3000c", u"a b\u3000c"},
                      TrimCase{"onlyBlanks", u" \u3000 ", u""},
                      TrimCase{"nulFirst", u"\u0000abc", u""}),
    named::CaseName());

} // namespace
