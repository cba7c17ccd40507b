/*
 * Checks how DEFAULT.CFG becomes the code tables that messages are encoded with. The tests start
 * with the parsing of a single value, go on to whole files that load, and then to files that must
 * be refused without touching the tables already held. The last ones take the delivered file, for
 * a round trip of the default texts and for a comparison of its UTF-8 form with the original.
 * Tests that load into the global tables hold a guard, while the others pass a table object of
 * their own.
 */
#include "Cls_Ini.h"
#include "CodeTableFixture.h"
#include "DeviceSettings.h"
#include "MessageCode.h"
#include "NamedCase.h"
#include "ProgramFolder.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

struct ValueCase
{
    const char16_t *value;
    const char16_t *display;
    const char16_t *characters;
};

class CodeValueRules : public ::testing::TestWithParam<ValueCase>
{
};

// The cases fit a split by position once a quote at either end is gone: the first two characters,
// trimmed, are the display form, and the rest are the characters, blanks included. So "ｱｲｳｴ" gives
// "ｱｲ" and "ｳｴ", and a quoted " ｱ ｱ " gives "ｱ" and " ｱ ". Three quoted blanks are the exception
// to the trimming, as their display form stays one blank.
TEST_P(CodeValueRules, displayFormAndCharacters)
{
    const CodeValue parsed = ParseCodeValue(QString::fromUtf16(GetParam().value));
    EXPECT_EQ(parsed.display, QString::fromUtf16(GetParam().display));
    EXPECT_EQ(parsed.characters, QString::fromUtf16(GetParam().characters));
}

INSTANTIATE_TEST_SUITE_P(
    Values, CodeValueRules,
    ::testing::Values(ValueCase{u"ｱ ｱア", u"ｱ", u"ｱア"},   // the half-width and the full-width A
                      ValueCase{u"\"   \"", u" ", u" "},   // quoted blanks: the blank itself
                      ValueCase{u"ｶﾞ", u"ｶﾞ", u""},        // a display form only
                      ValueCase{u"ｱ ｱ\"", u"ｱ", u"ｱ"},     // a closing quote alone is removed
                      ValueCase{u"\"ｱ ｱ", u"ｱ", u"ｱ"},     // an opening quote alone is removed
                      ValueCase{u"ｱ ｱ\"ｲ", u"ｱ", u"ｱ\"ｲ"}, // a quote between characters is a character
                      ValueCase{u"\" ｱ ｱ \"", u"ｱ", u" ｱ "}, ValueCase{u"ｱｲｳｴ", u"ｱｲ", u"ｳｴ"},
                      ValueCase{u"ｱ", u"ｱ", u""}));

TEST(CodeTables, sampleFileFillsBothTables)
{
    TestFolder folder;
    const CodeTables tables = LoadSampleTables(folder);
    EXPECT_TRUE(tables.freeMsgCode.Sorted());
    EXPECT_TRUE(tables.extMsgChar.Sorted());

    QString display;
    // The same character in both sections is found in both.
    EXPECT_EQ(FindFreeCode(QChar(u'ｱ'), &display, tables), QStringLiteral("11"));
    EXPECT_EQ(FindExtFreeCode(QChar(u'ｱ'), &display, tables), QStringLiteral("32"));
    EXPECT_EQ(FindExtFreeCode(QChar(u'＊'), &display, tables), QStringLiteral("31"));
    EXPECT_EQ(display, QStringLiteral("＊"));
    // Exact comparison: the full-width letter is not the half-width one.
    EXPECT_EQ(FindFreeCode(QChar(u'Ｏ'), &display, tables), QString());
    EXPECT_EQ(FindFreeCode(QChar(u'o'), &display, tables), QString());
    // "O" is at index 16 of the sample's character string, and 21 + 16 = 37.
    EXPECT_EQ(FindFreeCode(QChar(u'O'), &display, tables), QStringLiteral("37"));
}

TEST(CodeTables, missingOrEmptySectionLeavesItsTablesEmpty)
{
    TestFolder folder;
    // The extended section has a heading but no entries, which is no error: the load succeeds and
    // the free table still gets its one code.
    WriteDefaultCfg(folder, {QStringLiteral("[拡張フリーメッセージコード]"),
                             QStringLiteral("[フリーメッセージコード]"), QStringLiteral("11=ｱ ｱ")});
    CodeTables tables;
    ASSERT_TRUE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("DEFAULT.CFG")), tables));
    EXPECT_EQ(tables.freeMsgCode.Count(), 1);
    EXPECT_EQ(tables.extMsgCode.Count(), 0);
    EXPECT_EQ(tables.extMsgChar.Count(), 0);
    // Only the extended set is switched on here, so with its table empty no code is left for the
    // character.
    EXPECT_FALSE(CanEncodeMessage(QStringLiteral("＊"), false, true, false, tables));
}

TEST(CodeTables, startUpFormLoadsTheProgramFoldersFileIntoTheGlobalTables)
{
    TestFolder folder;
    GlobalCodeTablesGuard guard;
    WriteDefaultCfg(folder, SampleCodeLines());
    // No path and no tables are passed, here or in the lookups below, so this covers the default
    // arguments, which lead to the global tables.
    ASSERT_TRUE(LoadCodeTables());
    EXPECT_EQ(FindFreeCode(QChar(u'ｲ')), QStringLiteral("12"));
    EXPECT_EQ(FindExtFreeCode(QChar(u'※')), QStringLiteral("33"));
    EXPECT_EQ(G_ExtMsgChar.Count(), 3);
}

struct MalformedCase
{
    const char *name;
    QStringList lines; // empty: the file holds nothing
};

class MalformedDefaultCfg : public ::testing::TestWithParam<MalformedCase>
{
};

// Good tables are loaded first, then the same file is replaced and loaded into the same object.
// That way a refusal can be told from a load that clears or half fills the tables before it fails.
TEST_P(MalformedDefaultCfg, isRefusedAndLeavesTheTablesAsTheyWere)
{
    TestFolder folder;
    CodeTables tables = LoadSampleTables(folder);
    const qint32 before = tables.freeMsgCode.Count();
    // A file of zero bytes is refused, unlike a file whose section is merely empty, which loads.
    if (GetParam().lines.isEmpty())
        folder.writeBytes(QStringLiteral("DEFAULT.CFG"), QByteArray());
    else
        WriteDefaultCfg(folder, GetParam().lines);

    QString reason;
    EXPECT_FALSE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("DEFAULT.CFG")), tables, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(tables.freeMsgCode.Count(), before);
    // The count alone would miss entries swapped for others of the same number, so a known
    // character is looked up as well.
    EXPECT_EQ(FindFreeCode(QChar(u'ｱ'), nullptr, tables), QStringLiteral("11"));
}

// Each case with lines begins with one of these headings, so that its bad line is read as a table
// entry.
const QString kFree = QStringLiteral("[フリーメッセージコード]");
const QString kExt = QStringLiteral("[拡張フリーメッセージコード]");

// A code has to be two ASCII digits with no blank before the equals sign, may appear once in its
// section, and needs a value that is not empty after its quotes are removed. In emptyValue and
// repeatedCode the first entry is good and the second is not, which shows that one bad line
// refuses the whole file.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedDefaultCfg,
    ::testing::Values(MalformedCase{"empty", {}},
                      MalformedCase{"letterInCode", {kFree, QStringLiteral("1A=ｱ ｱ")}},
                      MalformedCase{"threeDigitCode", {kFree, QStringLiteral("111=ｱ ｱ")}},
                      MalformedCase{"fullWidthDigits", {kFree, QStringLiteral("１１=ｱ ｱ")}},
                      MalformedCase{"blankInKey", {kFree, QStringLiteral("11 =ｱ ｱ")}},
                      MalformedCase{"emptyValue", {kFree, QStringLiteral("11=ｱ ｱ"), QStringLiteral("12=")}},
                      MalformedCase{"quoteOnly", {kExt, QStringLiteral("31=\"")}},
                      MalformedCase{"twoQuotes", {kExt, QStringLiteral("31=\"\"")}},
                      MalformedCase{"repeatedCode",
                                    {kFree, QStringLiteral("11=ｱ ｱ"), QStringLiteral("11=ｲ ｲ")}}),
    named::CaseName());

TEST(CodeTables, unreadableFileIsRefused)
{
    TestFolder folder;
    CodeTables tables;
    QString reason;
    // The file does not exist yet, and the mkdir below can succeed only because of that.
    EXPECT_FALSE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("DEFAULT.CFG")), tables, &reason));
    EXPECT_FALSE(reason.isEmpty());
    // A folder in the way of the file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("DEFAULT.CFG")));
    EXPECT_FALSE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("DEFAULT.CFG")), tables, &reason));
}

// The file delivered with the program is well formed, and the character kind the main window
// settles on can send the default texts and read them back unchanged.
TEST(InstalledDefaultCfg, sendsAndReadsBackTheDefaultTexts)
{
    TestFolder folder;
    GlobalCodeTablesGuard guard;
    folder.installDataFiles();
    QString reason;
    ASSERT_TRUE(LoadCodeTables(&reason)) << reason.toStdString();
    EXPECT_GT(G_FreeMsgCode.Count(), 0);
    EXPECT_GT(G_ExtMsgCode.Count(), 0);

    Cls_Ini ini;
    ini.SetPath(GetDefaultCfgPath());
    ASSERT_TRUE(ini.Read());
    ini.SetSection(QStringLiteral("文字数制限"));
    // The three switches are read from the delivered file instead of being fixed here, so the
    // texts are tried with the settings that file really carries.
    const bool free = ini.GetBool(QStringLiteral("フリ3"), true);
    const bool extended = ini.GetBool(QStringLiteral("拡張3"), false);
    const bool kuten = ini.GetBool(QStringLiteral("区点3"), false);

    DeviceSettings defaults;
    SetDefaultSettings(defaults);
    QStringList texts = {defaults.strSikibetu};
    for (const QString &m : defaults.strMessage)
        texts << m;
    // Encoding and decoding both use the global tables loaded above. The checks are EXPECTs, so
    // one failing text does not hide the others.
    for (const QString &text : texts) {
        EXPECT_TRUE(CanEncodeMessage(text, free, extended, kuten)) << text.toStdString();
        EXPECT_EQ(DecodeMessage(EncodeMessage(text, free, extended, kuten)), text);
    }
}

} // namespace

namespace {

// DEFAULT.CFG edited with a Linux editor is saved in UTF-8: the program reads the same tables.
TEST(CodeTablesFile, aUtf8DefaultCfgGivesTheSameTables)
{
    TestFolder folder;
    folder.installDataFiles();
    CodeTables fromCp932;
    ASSERT_TRUE(LoadCodeTablesFrom(GetDefaultCfgPath(), fromCp932));
    // Without this, two empty sets of tables would compare equal and the test would prove nothing.
    ASSERT_GT(fromCp932.freeMsgChar.Count(), 0);

    // If the file could not be read, the text would be empty and the load of the UTF-8 copy below
    // would fail, so the fallback cannot pass unnoticed.
    const QStringList lines = textfile::readLines(GetDefaultCfgPath()).value_or(QStringList());
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    // The copy gets its own name, which leaves the installed DEFAULT.CFG as it was. Its lines end
    // in a bare LF, as a Linux editor would save them.
    folder.writeBytes(QStringLiteral("utf8.CFG"), text.toUtf8());
    CodeTables fromUtf8;
    ASSERT_TRUE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("utf8.CFG")), fromUtf8));
    // Digits have the same bytes in code page 932 and UTF-8, so matching codes say little about
    // the decoding; the Japanese characters are what a wrongly read file would get wrong.
    EXPECT_EQ(fromUtf8.freeMsgCode.texts(), fromCp932.freeMsgCode.texts());
    EXPECT_EQ(fromUtf8.freeMsgChar.texts(), fromCp932.freeMsgChar.texts());
    EXPECT_EQ(fromUtf8.extMsgCode.texts(), fromCp932.extMsgCode.texts());
    EXPECT_EQ(fromUtf8.extMsgChar.texts(), fromCp932.extMsgChar.texts());
}

} // namespace
