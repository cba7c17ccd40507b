/*
 * Checks the dial-string helpers, which turn phone symbols into 4-bit codes and back. Single
 * symbols are tested first, then whole strings packed two to a byte, then the fixed-size field,
 * and last the text helpers that check numbers, pick out digits or split a procedure string into
 * steps. The thread through it is the code 0xF: it ends a string, pads a field and stands for a
 * character that has no code. Most groups are tables of cases run by one parameterised body.
 */
#include "DialString.h"
#include "CStringList.h"
#include "CodeTableFixture.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Views the field's raw bytes as a byte array, so padding and end nibbles can be compared along
// with the symbols.
QByteArray fieldBytes(const DialField &field)
{
    return QByteArray(reinterpret_cast<const char *>(field.data()), kDialFieldSize);
}

struct NibbleCase
{
    char16_t symbol;
    int nibble;
};

class DialNibble : public ::testing::TestWithParam<NibbleCase>
{
};

TEST_P(DialNibble, eachSymbolHasItsCode)
{
    EXPECT_EQ(DialCharToNibble(QChar(GetParam().symbol)), GetParam().nibble);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, DialNibble,
    ::testing::Values(NibbleCase{u'0', 0x0}, NibbleCase{u'7', 0x7}, NibbleCase{u'9', 0x9},
                      NibbleCase{u'*', 0xA}, NibbleCase{u'#', 0xB}, NibbleCase{u',', 0xC},
                      NibbleCase{u'D', 0xD}, NibbleCase{u'E', 0xE},
                      // Everything else has no code and would end the string in the device.
                      NibbleCase{u'F', 0xF}, NibbleCase{u'd', 0xF}, NibbleCase{u'e', 0xF},
                      NibbleCase{u'０', 0xF}, NibbleCase{u'９', 0xF}, NibbleCase{u'-', 0xF},
                      NibbleCase{u' ', 0xF}, NibbleCase{u'A', 0xF}));

struct PackCase
{
    const char *symbols;
    QByteArray packed;
};

class TerminatedPacking : public ::testing::TestWithParam<PackCase>
{
};

TEST_P(TerminatedPacking, packsTwoSymbolsAByteAndEndsWithAnEndNibble)
{
    const QString symbols = QString::fromLatin1(GetParam().symbols);
    const QByteArray packed = PackDialString(symbols);
    EXPECT_EQ(packed.toHex(' '), GetParam().packed.toHex(' '));
    // The end nibble needs room even when the last byte is full. Five symbols give 5 / 2 + 1 = 3
    // bytes with the end in the low nibble; two symbols give 2 bytes, the second being 0xFF.
    EXPECT_EQ(packed.size(), symbols.size() / 2 + 1);
}

// The first symbol of a pair goes into the high nibble: "03,12" becomes 03 C1 2F.
INSTANTIATE_TEST_SUITE_P(
    Strings, TerminatedPacking,
    ::testing::Values(PackCase{"03,12", bytes({0x03, 0xC1, 0x2F})}, PackCase{"D9", bytes({0xD9, 0xFF})},
                      PackCase{"", bytes({0xFF})}, PackCase{"5", bytes({0x5F})},
                      PackCase{"*#,E", bytes({0xAB, 0xCE, 0xFF})},
                      // A character without a code packs as 0xF and cuts the string short on reading.
                      PackCase{"1x23", bytes({0x1F, 0x23, 0xFF})}));

TEST(DialPacking, unpackingGivesBackEveryDialSymbol)
{
    const QString symbols = QStringLiteral("0123456789*#,DE");
    EXPECT_EQ(UnpackDialString(PackDialString(symbols)), symbols);
    EXPECT_EQ(UnpackDialString(bytes({0x03, 0xC1, 0x2F})), QStringLiteral("03,12"));
    EXPECT_EQ(UnpackDialString(PackDialString(QString())), QString());
}

TEST(DialPacking, fixedFieldExamples)
{
    DialField field;
    // Starting from zeros makes a byte that PackDialDigits left unwritten show up, since the rest
    // of the field must be 0xFF.
    field.fill(0x00);
    PackDialDigits(field, QStringLiteral("D9"));
    EXPECT_EQ(fieldBytes(field).toHex(' '), (bytes({0xD9}) + QByteArray(12, '\xFF')).toHex(' '));

    PackDialDigits(field, QStringLiteral("03,12"));
    EXPECT_EQ(fieldBytes(field).toHex(' '), (bytes({0x03, 0xC1, 0x2F}) + QByteArray(10, '\xFF')).toHex(' '));

    // The same field still holds "03,12" here, so an empty string has to overwrite old content as
    // well.
    PackDialDigits(field, QString());
    EXPECT_EQ(fieldBytes(field), QByteArray(13, '\xFF'));
}

TEST(DialPacking, fixedFieldHoldsTwentySixSymbolsWithoutEndNibbleAndDropsTheRest)
{
    // A field is 13 bytes, so 26 symbols use up all the nibbles and no end nibble is stored; a
    // reader has to stop at the field size. The 27th symbol is dropped, and 25 symbols leave one
    // nibble for the end. For plain digits the hex text equals the number itself.
    const QString twentySix = QStringLiteral("12345678901234567890123456");
    DialField field;
    PackDialDigits(field, twentySix);
    EXPECT_EQ(fieldBytes(field).toHex(), QByteArray("12345678901234567890123456"));
    PackDialDigits(field, twentySix + QStringLiteral("7"));
    EXPECT_EQ(fieldBytes(field).toHex(), QByteArray("12345678901234567890123456"));
    PackDialDigits(field, twentySix.left(25));
    EXPECT_EQ(fieldBytes(field).toHex(), QByteArray("1234567890123456789012345f"));
}

// Hex digits map one to one to dial symbols: C is a comma, A is * and B is #. An F ends the
// result, so "12F345" yields "12".
TEST(DialPacking, hexDigitsAndDialSymbols)
{
    EXPECT_EQ(ByteToHex(0x00), QStringLiteral("00"));
    EXPECT_EQ(ByteToHex(0x0F), QStringLiteral("0F"));
    EXPECT_EQ(ByteToHex(0xA5), QStringLiteral("A5"));
    EXPECT_EQ(ByteToHex(0xFF), QStringLiteral("FF"));
    EXPECT_EQ(HexToDialString(QStringLiteral("03C12F")), QStringLiteral("03,12"));
    EXPECT_EQ(HexToDialString(QStringLiteral("ABCDE9")), QStringLiteral("*#,DE9"));
    EXPECT_EQ(HexToDialString(QStringLiteral("12F345")), QStringLiteral("12"));
    EXPECT_EQ(HexToDialString(QString()), QString());
}

// The two answers differ only by length: 25 digits are still a dial string but too long for a
// telephone number. Empty text fails both, and so does "D9", although D can be packed.
struct TelNumberCase
{
    QString text;
    bool dialString;
    bool telNumber;
};

class TelNumberCheck : public ::testing::TestWithParam<TelNumberCase>
{
};

TEST_P(TelNumberCheck, acceptsOnlyDialSymbolsUpToTwentyFour)
{
    EXPECT_EQ(IsDialString(GetParam().text), GetParam().dialString);
    EXPECT_EQ(IsValidTelNumber(GetParam().text), GetParam().telNumber);
}

INSTANTIATE_TEST_SUITE_P(Numbers, TelNumberCheck,
                         ::testing::Values(TelNumberCase{QString(), false, false},
                                           TelNumberCase{QStringLiteral("0312345678"), true, true},
                                           TelNumberCase{QStringLiteral("*#,9"), true, true},
                                           TelNumberCase{QString(24, u'1'), true, true},
                                           TelNumberCase{QString(25, u'1'), true, false},
                                           TelNumberCase{QStringLiteral("０３"), false, false},
                                           TelNumberCase{QStringLiteral("03-1234"), false, false},
                                           TelNumberCase{QStringLiteral("D9"), false, false},
                                           TelNumberCase{QStringLiteral("03 1234"), false, false}));

// Symbols that can be dialled but are not digits, such as * and #, are removed too, and so are
// full-width digits.
TEST(DialStrings, extractDigitsKeepsOnlyHalfWidthDigits)
{
    EXPECT_EQ(ExtractDigits(QStringLiteral("03-1234 (567)")), QStringLiteral("031234567"));
    EXPECT_EQ(ExtractDigits(QStringLiteral("０１2*#,")), QStringLiteral("2"));
    EXPECT_EQ(ExtractDigits(QString()), QString());
}

struct ProcedureCase
{
    const char *text;
    QStringList steps;
};

class Procedure : public ::testing::TestWithParam<ProcedureCase>
{
};

TEST_P(Procedure, stepsOfTheString)
{
    CStringList steps;
    // The list is filled beforehand to prove that ParseProcedure replaces its content instead of
    // appending.
    steps.Add(QStringLiteral("left over"));
    ParseProcedure(steps, QString::fromLatin1(GetParam().text));
    EXPECT_EQ(steps.texts(), GetParam().steps);
}

// Plain symbols gather into one step that starts with A. Neighbouring D0, D1 and D2 count 1, 5 and
// 10 and add up in one T step, so "D2D0" gives T11, while "D0D4D1" gives T1, N, T5 because D4
// breaks the run. D4 to D9 give one letter each. "D3", "DD" and a D at the end yield nothing, an
// unknown character such as x is skipped, and F ends the parsing, so "12F34D9" gives just A12.
INSTANTIATE_TEST_SUITE_P(
    Strings, Procedure,
    ::testing::Values(ProcedureCase{"03,1234D0D1D8", {"A03,1234", "T6", "M"}}, ProcedureCase{"D9", {"S"}},
                      ProcedureCase{"D3", {}}, ProcedureCase{"12D", {"A12"}}, ProcedureCase{"D", {}},
                      ProcedureCase{"DD4", {"A4"}}, ProcedureCase{"12F34D9", {"A12"}},
                      ProcedureCase{"D4D5D6D7D8D9", {"N", "O", "R", "F", "M", "S"}},
                      ProcedureCase{"D2D0E1*2", {"T11", "A1*2"}}, ProcedureCase{"1D0D12", {"A1", "T6", "A2"}},
                      ProcedureCase{"D2", {"T10"}}, ProcedureCase{"1xD5", {"A1", "O"}},
                      ProcedureCase{"D0D4D1", {"T1", "N", "T5"}}, ProcedureCase{"", {}}));

} // namespace
