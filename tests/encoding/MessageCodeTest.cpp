#include "MessageCode.h"
#include "CodeTableFixture.h"
#include "Cp932.h"

#include <gtest/gtest.h>

namespace {

struct KutenCase
{
    char16_t ch;
    bool wide;
    const char *kuten; // "" when the character is not written as kuten
};

class Kuten : public ::testing::TestWithParam<KutenCase>
{
};

TEST_P(Kuten, digitsOfTheCharacter)
{
    const QChar c(GetParam().ch);
    EXPECT_EQ(IsWideChar(c), GetParam().wide);
    EXPECT_EQ(GetKutenCode(c), QString::fromLatin1(GetParam().kuten));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Kuten,
    ::testing::Values(KutenCase{u'あ', true, "0402"}, // 0x82A0
                      KutenCase{u'ア', true, "0502"}, // 0x8341
                      KutenCase{u'・', true, "0106"}, // 0x8145
                      KutenCase{u'）', true, "0143"}, // 0x816A
                      KutenCase{u'～', true, "0133"}, // 0x8160, Windows' tilde
                      KutenCase{u'Ж', true, "0708"},  // row 7
                      KutenCase{u'亜', true, "1601"}, // 0x889F, first code after the excluded rows
                      KutenCase{u'熙', true, "8406"}, // 0xEAA4, last kanji of row 84
                      KutenCase{u'①', true, ""},      // 0x8740, row 13
                      KutenCase{u'㈱', true, ""},     // 0x878D, row 13
                      KutenCase{u'纊', true, ""},     // IBM extension kanji
                      KutenCase{u'ⅰ', true, ""},      // 0xFA40, IBM extension
                      KutenCase{u'\uE000', true, ""}, // 0xF040, user-defined
                      KutenCase{u'ｱ', false, ""}, KutenCase{u'A', false, ""}, KutenCase{u')', false, ""},
                      KutenCase{u'€', false, ""})); // no code in code page 932

TEST(Kuten, helpersConvertBetweenShiftJisJisAndKuten)
{
    EXPECT_EQ(SjisToJis(QChar(u'あ')), 0x2422);
    EXPECT_EQ(SjisToJis(QChar(u'ア')), 0x2522);
    EXPECT_EQ(SjisToJis(QChar(u'熙')), 0x7426);
    EXPECT_EQ(JisToKuten(0x2422), QStringLiteral("0402"));
    EXPECT_EQ(KutenToJis(QStringLiteral("0502")), 0x2522);
    EXPECT_EQ(JisToSjis(0x2422), QChar(u'あ'));
    EXPECT_EQ(JisToSjis(0x7426), QChar(u'熙'));
    EXPECT_TRUE(IsOutsideKutenSet(QChar(u'①')));
    EXPECT_FALSE(IsOutsideKutenSet(QChar(u'亜')));
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123456789")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("１")));
}

// Every character the device writes as kuten comes back as itself from its digits.
TEST(Kuten, everyKutenCharacterOfTheCodePageDecodesToItself)
{
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const int code = lead * 256 + trail;
            QByteArray bytes(2, '\0');
            bytes[0] = static_cast<char>(lead);
            bytes[1] = static_cast<char>(trail);
            const QString text = cp932::decode(bytes);
            if (text.size() != 1 || cp932::charCode(text[0]) != code)
                continue; // an empty cell, or a code Windows maps to another code's character
            const QChar c = text[0];
            const QString kuten = GetKutenCode(c);
            const bool excluded = (code >= 0x8540 && code <= 0x889E);
            if (excluded) {
                EXPECT_EQ(kuten, QString()) << std::hex << code;
                continue;
            }
            ASSERT_EQ(kuten.size(), 4) << std::hex << code;
            EXPECT_EQ(JisToSjis(SjisToJis(c)), c) << std::hex << code;
            EXPECT_EQ(DecodeMessage(QLatin1Char('#') + kuten), QString(c)) << std::hex << code;
        }
    }
}

class MessageCode : public ::testing::Test
{
protected:
    TestFolder folder;
    CodeTables tables = LoadSampleTables(folder);

    QString encode(const QString &text, bool free, bool ext, bool kuten) const
    {
        return EncodeMessage(text, free, ext, kuten, tables);
    }
};

TEST_F(MessageCode, runPrefixIsWrittenOncePerRunOfOneTable)
{
    EXPECT_EQ(encode(QStringLiteral("ｱｲあｱ"), true, false, true), QStringLiteral("*2*21112#0402*2*211"));
    EXPECT_EQ(encode(QStringLiteral("ｱ＊ｲ"), true, true, false), QStringLiteral("*3*33231*2*212"));
    // A character that cannot be written is dropped and its run goes on.
    EXPECT_EQ(encode(QStringLiteral("ｲ€ｲ"), true, false, false), QStringLiteral("*2*21212"));
}

struct SwitchCase
{
    const char16_t *text;
    bool free, ext, kuten;
    const char *code;
    bool encodable;
};

class MessageSwitches : public MessageCode, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(MessageSwitches, charactersAreTriedAsKutenThenExtendedThenFree)
{
    const SwitchCase c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(encode(text, c.free, c.ext, c.kuten), QString::fromLatin1(c.code));
    EXPECT_EQ(CanEncodeMessage(text, c.free, c.ext, c.kuten, tables), c.encodable);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, MessageSwitches,
    ::testing::Values(SwitchCase{u"ｱｲ", false, false, false, "", false},
                      SwitchCase{u"", false, false, false, "", true},
                      SwitchCase{u"あ", false, false, false, "", false},
                      SwitchCase{u"ｱｲ", true, false, false, "*2*21112", true},
                      // ｱ is in both tables: the extended one wins when allowed.
                      SwitchCase{u"ｱ", true, true, false, "*3*332", true},
                      SwitchCase{u"ｲ", false, true, false, "", false},
                      // ＊ is full-width and in the extended table: kuten wins when allowed.
                      SwitchCase{u"＊", false, true, true, "#0186", true},
                      SwitchCase{u"＊", false, true, false, "*3*331", true},
                      // Half-width characters are never kuten.
                      SwitchCase{u"ｱ", false, false, true, "", false},
                      // Row 13 is not kuten; without a table entry it cannot be sent.
                      SwitchCase{u"あ①", true, true, true, "#0402", false},
                      SwitchCase{u"ｱ ｱ", true, false, false, "*2*2111811", true},
                      SwitchCase{u"ﾃｽﾄ)", true, false, false, "*2*242495016", true}));

struct DecodeCase
{
    const char *code;
    const char16_t *text;
};

class MessageDecoding : public MessageCode, public ::testing::WithParamInterface<DecodeCase>
{
};

TEST_P(MessageDecoding, textOfTheCodeString)
{
    EXPECT_EQ(DecodeMessage(QString::fromLatin1(GetParam().code), tables),
              QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MessageDecoding,
    ::testing::Values(DecodeCase{"", u""}, DecodeCase{"*2*21112#0402*2*211", u"ｱｲあｱ"},
                      DecodeCase{"#0402#0502#0106", u"あア・"}, DecodeCase{"*3*33133", u"＊※"},
                      // A code the table lacks shows as its digits.
                      DecodeCase{"*2*21199", u"ｱ99"}, DecodeCase{"*2*21118", u"ｱ "},
                      // The run ends at the first non-digit pair.
                      DecodeCase{"*2*2117", u"ｱ7"}, DecodeCase{"*2*21", u"--1"}, DecodeCase{"*2*2", u"--"},
                      DecodeCase{"*4*412*0534", u"*4*412*0534"}, DecodeCase{"*4*41", u"((1"},
                      DecodeCase{"*2*4*6*8", u"-() "}, DecodeCase{"*9*", u"*9*"},
                      // A "#" without four digits stays, the end of the string included.
                      DecodeCase{"#12", u"#12"}, DecodeCase{"#", u"#"}, DecodeCase{"12#", u"12#"},
                      DecodeCase{"12##34", u"12##34"}, DecodeCase{"#040", u"#040"},
                      // Digits that name no character stay as they stand.
                      DecodeCase{"#0000", u"#0000"}, DecodeCase{"#9501", u"#9501"},
                      DecodeCase{"#0295", u"#0295"}, DecodeCase{"#0215", u"#0215"}, DecodeCase{"#1301", u"①"},
                      DecodeCase{"#04021", u"あ1"}));

TEST_F(MessageCode, decodingTheEncoderOutputRestoresTheText)
{
    const QString text = QStringLiteral("ﾃｽﾄ＊あｱｲ ｱ※亜ｲ");
    ASSERT_TRUE(CanEncodeMessage(text, true, true, true, tables));
    EXPECT_EQ(DecodeMessage(encode(text, true, true, true), tables), text);
    const QString tableOnly = QStringLiteral("ﾃｽﾄ＊ｱｲ ｱ※ｲ");
    EXPECT_EQ(DecodeMessage(encode(tableOnly, true, true, false), tables), tableOnly);
}

TEST_F(MessageCode, findCodeGivesTheDisplayForm)
{
    QString display;
    EXPECT_EQ(FindFreeCode(QChar(u'ｱ'), &display, tables), QStringLiteral("11"));
    EXPECT_EQ(display, QStringLiteral("ｱ"));
    EXPECT_EQ(FindExtFreeCode(QChar(u'ｱ'), &display, tables), QStringLiteral("32"));
    EXPECT_EQ(FindFreeCode(QChar(u' '), &display, tables), QStringLiteral("18"));
    EXPECT_EQ(display, QStringLiteral(" "));
    EXPECT_EQ(FindFreeCode(QChar(u'あ'), &display, tables), QString());
    EXPECT_EQ(FindExtFreeCode(QChar(u'ｲ'), nullptr, tables), QString());
}

} // namespace
