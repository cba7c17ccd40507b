/*
 * Holds the program's code page 932 conversion against fixed byte strings and against the
 * reference converter, then checks the text file functions that read and write lines in that code.
 * The sweep over the basic plane and the byte pairs compares with cp932ref, while the other
 * conversion tests spell out their expected results and so do not depend on it. The file tests
 * each work in a TestFolder of their own, comparing raw bytes after writing and decoded lines
 * after reading.
 */
#include "Cp932.h"
#include "Cp932Reference.h"
#include "NamedCase.h"
#include "PrintQString.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

struct CharCase
{
    char16_t ch;
    QByteArray bytes;
};

class Cp932RoundTrip : public ::testing::TestWithParam<CharCase>
{
};

TEST_P(Cp932RoundTrip, encodesAndDecodesAsWindows)
{
    const CharCase c = GetParam();
    EXPECT_EQ(cp932::encode(QString(QChar(c.ch))), c.bytes);
    EXPECT_EQ(cp932::decode(c.bytes), QString(QChar(c.ch)));
}

// The cases favour places where tables for Japanese text differ: 81 60 must be the full-width
// tilde U+FF5E, not the wave dash U+301C. Small roman 1 also has a second code in the page, EE EF,
// so its case fixes which one is written. The control characters 1A, 1C and 7F must pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    WindowsTable, Cp932RoundTrip,
    ::testing::Values(CharCase{u'\uFF5E', QByteArray("\x81\x60")}, // full-width tilde
                      CharCase{u'\uFF0D', QByteArray("\x81\x7C")}, // full-width hyphen-minus
                      CharCase{u'\uFF3C', QByteArray("\x81\x5F")}, // full-width reverse solidus
                      CharCase{u'\u2460', QByteArray("\x87\x40")}, // NEC row 13: circled 1
                      CharCase{u'\u2170', QByteArray("\xFA\x40")}, // IBM extension: small roman 1
                      CharCase{u'\u3042', QByteArray("\x82\xA0")}, // hiragana a
                      CharCase{u'\uFF71', QByteArray("\xB1")},     // half-width katakana a
                      CharCase{u'\\', QByteArray("\x5C")}, CharCase{u'~', QByteArray("\x7E")},
                      CharCase{u'\x1A', QByteArray("\x1A")}, CharCase{u'\x1C', QByteArray("\x1C")},
                      CharCase{u'\x7F', QByteArray("\x7F")}));

TEST(Cp932, unrepresentableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(cp932::encode(QStringLiteral("a€b")), QByteArray("a?b"));
    // A character outside the basic plane is one "?", not two.
    EXPECT_EQ(cp932::encode(QStringLiteral("x\U0001F600y")), QByteArray("x?y"));
    // The text conversion gives "?" both for a real question mark and for a character without a
    // code; charCode keeps them apart, with -1 for the euro sign and 3F for "?".
    EXPECT_EQ(cp932::charCode(QChar(u'€')), -1);
    EXPECT_EQ(cp932::charCode(QChar(u'?')), 0x3F);
}

TEST(Cp932, invalidBytesDecodeToTheDefaultCharacterAndGoOn)
{
    // A lead byte at the very end has no trail byte to read, and still yields one default
    // character instead of being dropped.
    EXPECT_EQ(cp932::decode(QByteArray("\x81")), QStringLiteral("\u30FB"));
    EXPECT_EQ(cp932::decode(QByteArray("A\x81 B")), QStringLiteral("A\u30FB B"));
    // A lead byte followed by a byte that cannot trail it: one default character, then the byte.
    EXPECT_EQ(cp932::decode(QByteArray("\x82\x0Dz")), QStringLiteral("\u30FB\rz"));
}

// The conversion keeps the system converter's answer for each character and byte pair: every
// one of them must come out as a whole conversion by the system gives it.
TEST(Cp932, everyCharacterAndBytePairConvertsAsTheSystemConverterDoes)
{
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        // Half of a surrogate pair is no character by itself, so the reference is not asked about
        // it; a separate test fixes what such halves become.
        if (QChar::isSurrogate(static_cast<char32_t>(unit)))
            continue;
        const QChar ch(static_cast<char16_t>(unit));
        const QByteArray expected = cp932ref::encoded(static_cast<char16_t>(unit));
        ASSERT_EQ(cp932::encode(QString(ch)), expected) << "U+" << QString::number(unit, 16).toStdString();
        // A two-byte code is the first byte shifted up by eight, joined with the second: 82 A0
        // becomes 0x82A0. The casts to unsigned char matter where char is signed, as 0x82 would
        // otherwise turn negative and spoil the number. A "?" counts as a missing code unless the
        // character itself is "?".
        const int code = expected == "?" && unit != u'?' ? -1
                         : expected.size() == 1          ? static_cast<unsigned char>(expected[0])
                                                         : (static_cast<unsigned char>(expected[0]) << 8) |
                                                      static_cast<unsigned char>(expected[1]);
        ASSERT_EQ(cp932::charCode(ch), code) << "U+" << QString::number(unit, 16).toStdString();
    }
    for (int first = 0; first <= 0xFF; ++first) {
        const QByteArray one(1, static_cast<char>(first));
        ASSERT_EQ(cp932::decode(one), cp932ref::decodedWhole(one)) << first;
        // decodeByte must agree with decoding a one-byte text, including the default character for
        // a lead byte that stands alone.
        ASSERT_EQ(QString(cp932::decodeByte(static_cast<unsigned char>(first))), cp932ref::decodedWhole(one))
            << first;
        for (int second = 0; second <= 0xFF; ++second) {
            // The added "A" shows where decoding resumes after the pair. After 82 0D it must come
            // out as itself, while in 41 81 41 the middle byte is a lead and takes the last one as
            // its trail.
            const QByteArray bytes = one + QByteArray(1, static_cast<char>(second)) + "A";
            ASSERT_EQ(cp932::decode(bytes), cp932ref::decodedWhole(bytes)) << first << " " << second;
        }
    }
}

TEST(Cp932, aHalfOfASurrogatePairAloneIsOneQuestionMarkAndTheNextCharacterStays)
{
    // A high half must not swallow the "a" after it, as it would if the next unit were skipped
    // without checking that it is a low half.
    EXPECT_EQ(cp932::encode(QString(QChar(0xD83D)) + QStringLiteral("a")), QByteArray("?a"));
    EXPECT_EQ(cp932::encode(QStringLiteral("a") + QChar(0xDE00)), QByteArray("a?"));
    // Here the high half is the last unit, so there is no next one to look at.
    EXPECT_EQ(cp932::encode(QStringLiteral("a") + QChar(0xD83D)), QByteArray("a?"));
    EXPECT_EQ(cp932::charCode(QChar(0xD83D)), -1);
}

TEST(Cp932, leadBytesAndCharacterCodes)
{
    // Lead bytes lie in two ranges, 81 to 9F and E0 to FC. The bytes between them include the
    // half-width katakana, such as B1, which are complete characters; taking one for a lead would
    // swallow the character after it.
    EXPECT_TRUE(cp932::isLeadByte(0x81));
    EXPECT_TRUE(cp932::isLeadByte(0x9F));
    EXPECT_TRUE(cp932::isLeadByte(0xE0));
    EXPECT_TRUE(cp932::isLeadByte(0xFC));
    EXPECT_FALSE(cp932::isLeadByte(0x80));
    EXPECT_FALSE(cp932::isLeadByte(0xA0));
    EXPECT_FALSE(cp932::isLeadByte(0xB1));
    EXPECT_FALSE(cp932::isLeadByte(0xFD));
    EXPECT_EQ(cp932::charCode(QChar(u'あ')), 0x82A0);
    EXPECT_EQ(cp932::charCode(QChar(u'ｱ')), 0xB1);
    EXPECT_TRUE(cp932::isSingleByte(QChar(u'ｱ')));
    // The full-width form of the same katakana takes two bytes, 83 41, so width in bytes follows
    // the form and not the sound.
    EXPECT_FALSE(cp932::isSingleByte(QChar(u'ア')));
}

TEST(TextFile, linesAreWrittenInCodePage932WithCrLf)
{
    TestFolder folder;
    const QString path = folder.filePath(QStringLiteral("a.ini"));
    ASSERT_TRUE(textfile::writeLines(path, {QStringLiteral("[設定]"), QStringLiteral("A=～")}));
    // The last line gets its CR LF too, and reading the file back must not turn that final line
    // end into an extra empty line.
    EXPECT_EQ(folder.readBytes(QStringLiteral("a.ini")), QByteArray("[\x90\xDD\x92\xE8]\r\nA=\x81\x60\r\n"));
    const auto lines = textfile::readLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, QStringList({QStringLiteral("[設定]"), QStringLiteral("A=～")}));
}

TEST(TextFile, readSplitsOnEveryLineEndAndKeepsALastLineWithoutOne)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("b.txt"), QByteArray("one\r\ntwo\nthree\rfour"));
    const auto lines = textfile::readLines(folder.filePath(QStringLiteral("b.txt")));
    // Stops the test here if reading failed, since dereferencing an empty optional is undefined.
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, QStringList({"one", "two", "three", "four"}));

    folder.writeBytes(QStringLiteral("c.txt"), QByteArray("x\r\n\r\n"));
    // The first CR LF ends "x" and the second ends an empty line. Nothing follows it, so there are
    // two lines and not three.
    EXPECT_EQ(*textfile::readLines(folder.filePath(QStringLiteral("c.txt"))), QStringList({"x", ""}));
}

struct EncodingCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

class TextFileEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

// The program writes code page 932; what a Linux editor writes (UTF-8, with or without a
// byte-order mark) is read as well. Japanese text in code page 932 is never valid UTF-8.
TEST_P(TextFileEncoding, isReadInTheCodeItWasWrittenIn)
{
    // decodeLines gets nothing but the bytes, so the encoding has to be told from the content
    // alone.
    EXPECT_EQ(textfile::decodeLines(GetParam().bytes), GetParam().lines);
}

// The first two cases hold the same text in both encodings and expect equal lines. The byte-order
// mark must not show up in the first line. Its literal is split before "A" because a hex escape
// takes every hex digit that follows, and "A" is one.
INSTANTIATE_TEST_SUITE_P(
    Files, TextFileEncoding,
    ::testing::Values(
        EncodingCase{"codePage932",
                     QByteArray("[\x90\xDD\x92\xE8]\r\n\x93\x64\x98\x62=\xB1\r\n"),
                     {QStringLiteral("[設定]"), QStringLiteral("電話=ｱ")}},
        EncodingCase{"utf8",
                     QByteArray("[\xE8\xA8\xAD\xE5\xAE\x9A]\n\xE9\x9B\xBB\xE8\xA9\xB1=\xEF\xBD\xB1\n"),
                     {QStringLiteral("[設定]"), QStringLiteral("電話=ｱ")}},
        EncodingCase{"utf8WithByteOrderMark",
                     QByteArray("\xEF\xBB\xBF"
                                "A=1\r\n"),
                     {QStringLiteral("A=1")}},
        EncodingCase{"asciiOnly", QByteArray("A=1\r\nB=2"), {QStringLiteral("A=1"), QStringLiteral("B=2")}},
        // Half-width katakana alone in code page 932 are lone high bytes: no UTF-8.
        EncodingCase{"katakanaInCodePage932", QByteArray("\xB1\xB2\xB3\r\n"), {QStringLiteral("ｱｲｳ")}}),
    named::CaseName());

TEST(TextFile, aFolderOrAMissingFileIsNoFile)
{
    TestFolder folder;
    FileError error;
    EXPECT_FALSE(textfile::readLines(folder.filePath(QStringLiteral("missing.txt")), &error).has_value());
    EXPECT_EQ(error.code, 2);
    // A folder exists but has no lines to give, so it is refused like a missing file, for reading
    // and for appending alike.
    EXPECT_FALSE(textfile::readLines(folder.path(), &error).has_value());
    EXPECT_FALSE(textfile::appendLine(folder.path(), QStringLiteral("x"), &error));
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.text, QStringLiteral("ファイルではなくフォルダーです。"));
}

TEST(TextFile, atomicWriteReplacesTheFileWhole)
{
    TestFolder folder;
    const QString path = folder.filePath(QStringLiteral("s.ini"));
    // The old content is put there first so that the comparison shows none of it is kept or
    // appended to.
    folder.writeBytes(QStringLiteral("s.ini"), "old\r\n");
    ASSERT_TRUE(textfile::writeLinesAtomic(path, {QStringLiteral("new")}));
    EXPECT_EQ(folder.readBytes(QStringLiteral("s.ini")), QByteArray("new\r\n"));
}

} // namespace
