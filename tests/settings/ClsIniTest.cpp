// The INI store: line syntax, repeated sections, saving with comments kept, typed getters.
#include "Cls_Ini.h"
#include "Cp932.h"
#include "NamedCase.h"
#include "TestFolder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

// Failing cases are shown by their names.
using named::PrintTo;

namespace {

// Encodes input and expected output alike, so it cannot reveal a fault of the encoder itself; the
// test with code page 932 text builds its bytes separately.
QByteArray fileBytes(const QStringList &lines)
{
    return textfile::encodeLines(lines);
}

// Each test gets a folder of its own, so "t.ini" does not carry over from one test to the next.
class ClsIniTest : public ::testing::Test
{
protected:
    // A store on "t.ini" in the test folder, read from the given lines (nothing written for
    // an empty list).
    Cls_Ini storeWith(const QStringList &lines, bool read = true)
    {
        // An empty list writes nothing but does not remove a file either. Tests use this to open a
        // file they wrote or saved before.
        if (!lines.isEmpty())
            folder.writeBytes(QStringLiteral("t.ini"), fileBytes(lines));
        Cls_Ini ini;
        ini.SetPath(path());
        // The result is ignored on purpose: with no file the read fails, and the store can still
        // be filled and saved.
        if (read)
            ini.Read();
        return ini;
    }
    QString path() const { return folder.filePath(QStringLiteral("t.ini")); }
    QByteArray saved() const { return folder.readBytes(QStringLiteral("t.ini")); }

    TestFolder folder;
};

} // namespace

struct SaveCase
{
    const char *name;
    QStringList before; // empty: no file
    // Applied to two stores, one on a file and one in memory, so it must not depend on a path.
    std::function<void(Cls_Ini &)> change;
    QStringList after;
};

class ClsIniSave : public ClsIniTest, public ::testing::WithParamInterface<SaveCase>
{
};

// Runs each change twice, through Read and Save and through Parse and Format, and demands the same
// bytes from both ways.
TEST_P(ClsIniSave, writesTheseLinesByteForByte)
{
    const SaveCase &c = GetParam();
    Cls_Ini ini = storeWith(c.before);
    c.change(ini);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(saved(), fileBytes(c.after));
    // Lines() must agree with what was just written, not with the lines that were read.
    EXPECT_EQ(ini.Lines(), c.after);

    // The same in memory: the bytes parsed and formatted without a file.
    Cls_Ini inMemory;
    // Parse gives false for no bytes, yet the store accepts values afterwards, as the case without
    // a file needs.
    EXPECT_EQ(inMemory.Parse(fileBytes(c.before)), !c.before.isEmpty());
    c.change(inMemory);
    EXPECT_EQ(inMemory.Format(), fileBytes(c.after));
}

// Saving rewrites the layout: a section's keys come first, then its comments, then one blank line
// before the next section, and a blank line already there is not doubled. Lines before the first
// section survive only as comments, and only if a section exists. Deleting a key removes it
// wherever it occurs, here x=1 and x=3 in the first [A] and x=4 in the second, while the emptied
// section stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClsIniSave,
    ::testing::Values(SaveCase{"typedSettersOnNewFile",
                               {},
                               [](Cls_Ini &ini) {
                                   // The typed setters take no section name; they work on the one
                                   // chosen here.
                                   ini.SetSection(QStringLiteral("設定"));
                                   ini.SetInt(QStringLiteral("A"), 1);
                                   ini.SetBool(QStringLiteral("B"), true);
                               },
                               {"[設定]", "A=1", "B=True"}},
                      SaveCase{"newSectionAfterABlankLine",
                               {"[X]", "k=1", "", "[Y]", "m=2"},
                               [](Cls_Ini &ini) { ini.SetValue("Z", "n", "3"); },
                               {"[X]", "k=1", "", "[Y]", "m=2", "", "[Z]", "n=3"}},
                      SaveCase{"newKeyBeforeTheCommentOfItsSection",
                               {"[X]", ";note", "k=1", "[Y]", "m=2"},
                               [](Cls_Ini &ini) { ini.SetValue("X", "j", "2"); },
                               {"[X]", "k=1", "j=2", ";note", "", "[Y]", "m=2"}},
                      SaveCase{
                          "noSectionsGivesOneEmptyLine", {";only a comment", "a=1"}, [](Cls_Ini &) {}, {""}},
                      SaveCase{"commentBetweenSectionsStaysBetween",
                               {"; head", "[A]", "x=1", "; between", "[B]", "y=2"},
                               [](Cls_Ini &ini) { ini.SetValue("A", "x", "9"); },
                               {"; head", "[A]", "x=9", "; between", "", "[B]", "y=2"}},
                      SaveCase{"commentUnderTheLastSectionIsKept",
                               {"[A]", "x=1", "; tail", ""},
                               [](Cls_Ini &ini) { ini.SetValue("A", "z", "2"); },
                               {"[A]", "x=1", "z=2", "; tail", ""}},
                      SaveCase{"keysBeforeTheFirstSectionAreDropped",
                               {"loose=1", "[A]", "x=1"},
                               [](Cls_Ini &) {},
                               {"[A]", "x=1"}},
                      SaveCase{"emptySectionTakesTheKey",
                               {"[設定]", "[他]", "a=1"},
                               [](Cls_Ini &ini) { ini.SetValue("設定", "k", "v"); },
                               {"[設定]", "k=v", "", "[他]", "a=1"}},
                      SaveCase{"repeatedSectionGetsTheKeyInItsFirstOccurrence",
                               {"[S]", "a=1", "[S]", "b=2"},
                               [](Cls_Ini &ini) { ini.SetValue("S", "b", "new"); },
                               {"[S]", "a=1", "b=new", "", "[S]", "b=2"}},
                      SaveCase{"deletedSectionTakesItsCommentsAlong",
                               {"[A]", "x=1", "; about A", "[B]", "; about B", "y=2", "[C]", "z=3"},
                               [](Cls_Ini &ini) { ini.Delete("B", ""); },
                               {"[A]", "x=1", "; about A", "", "[C]", "z=3"}},
                      SaveCase{"deletedKeyLeavesTheOthers",
                               {"[A]", "x=1", "y=2", "x=3", "[A]", "x=4"},
                               [](Cls_Ini &ini) { ini.Delete("A", "x"); },
                               {"[A]", "y=2", "", "[A]"}}),
    named::CaseName());

TEST_F(ClsIniTest, linesAreReadAsSectionsKeysAndComments)
{
    // Each line tries one rule of the syntax. A section line must start with "[" and end with "]"
    // without blanks around them, a key line is split at its first "=", and a line that fits
    // nothing is not a key.
    Cls_Ini ini = storeWith({"x=0", "[S]", "A = 1", ";c=2", "k=a=b", "empty=", "Abc=3", "ＡＢＣ=4", " [T]",
                             "[T] ", "=noname", "no equals sign", "[]", "q=5"});
    EXPECT_EQ(ini.SectCount(), 2);
    EXPECT_EQ(ini.GetSect(0), QStringLiteral("S"));
    // The empty text is the real name of section 1, from "[]". Index 2 is out of range and gives
    // the same empty text, so only SectCount tells the two apart.
    EXPECT_EQ(ini.GetSect(1), QString());
    EXPECT_EQ(ini.GetSect(2), QString());

    // The default stands for "no such key", which keeps a missing key distinct from one that is
    // present with an empty value.
    const struct
    {
        const char *section, *key, *value;
    } cases[] = {
        {"S", "A ", " 1"},                                // blanks belong to name and value
        {"S", "A", "default"},                            // so the trimmed name is another key
        {"S", ";c", "default"},                           // a comment, not a key
        {"S", "k", "a=b"},                                // further "=" belong to the value
        {"S", "empty", ""},                               // present but empty
        {"S", "abc", "default"},                          // case counts
        {"S", "Abc", "3"},       {"S", "ABC", "default"}, // width counts
        {"S", "ＡＢＣ", "4"},    {"S", "", "noname"},     {"S", "x", "default"}, // before the first section
        {"T", "q", "default"}, // " [T]" and "[T] " are no section lines
        {"", "q", "5"},        // "[]" names the empty section
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            ini.GetValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("default")),
            QString::fromUtf8(c.value))
            << c.section << " / " << c.key;
    }
    // The six are "A ", "k", "empty", "Abc", "ＡＢＣ" and the key with the empty name from "=noname";
    // the comment and the line without "=" are not counted.
    EXPECT_EQ(ini.KeyCount(0, {}), 6);
    EXPECT_EQ(ini.KeyCount(1, {}), 1);
    EXPECT_EQ(ini.GetKey(QStringLiteral("S"), 0), QStringLiteral("A "));
    EXPECT_EQ(ini.GetKey(QStringLiteral("S"), 4), QStringLiteral("ＡＢＣ"));
    // Past the last key, 5, and below 0 the result is an empty text and no error. Key 5 has the
    // empty name, so it would look the same.
    EXPECT_EQ(ini.GetKey(QStringLiteral("S"), 6), QString());
    EXPECT_EQ(ini.GetKey(QStringLiteral("S"), -1), QString());
    EXPECT_EQ(ini.GetKey(QStringLiteral("T"), 0), QString());
}

TEST_F(ClsIniTest, repeatedSectionsAreSearchedInFileOrder)
{
    Cls_Ini ini = storeWith({"[S]", "a=1", "[R]", "r=0", "r=1", "[S]", "b=2", "a=9"});
    // The first [S] has no b, so the search goes on to the second one. For a, the first [S]
    // already answers with 1 and the later 9 stays hidden.
    EXPECT_EQ(ini.GetValue("S", "b", "-"), QStringLiteral("2"));
    EXPECT_EQ(ini.GetValue("S", "a", "-"), QStringLiteral("1"));
    EXPECT_EQ(ini.GetValue("R", "r", "-"), QStringLiteral("0"));
    // Counting by name looks at the first section of that name alone, giving 1, although GetValue
    // searches them all. Index 2 reaches the second [S].
    EXPECT_EQ(ini.KeyCount(-1, QStringLiteral("S")), 1);
    EXPECT_EQ(ini.KeyCount(2, {}), 2);
    EXPECT_EQ(ini.KeyCount(3, {}), 0);
    // Without index and name the keys of all sections are counted: 1 + 2 + 2 = 5.
    EXPECT_EQ(ini.KeyCount(-1, {}), 5);
    EXPECT_EQ(ini.KeyCount(-1, QStringLiteral("none")), 0);
    // GetKey by name also stays within the first [S], which has a single key.
    EXPECT_EQ(ini.GetKey(QStringLiteral("S"), 1), QString());

    // The new b goes into the first [S] and leaves the b=2 of the second in place. Lookups now
    // return "new" because the first section is searched first.
    ASSERT_TRUE(ini.SetValue("S", "b", "new"));
    EXPECT_EQ(ini.KeyCount(-1, QStringLiteral("S")), 2);
    EXPECT_EQ(ini.GetValue("S", "b", "-"), QStringLiteral("new"));
}

TEST_F(ClsIniTest, shiftJisFileRoundTripsUnchanged)
{
    // The layout is already the one Save writes, with the comment ahead of the first section, so
    // reading and saving must give back the same bytes.
    const QByteArray bytes = cp932::encode(
        QStringLiteral("; ｺﾒﾝﾄ 表\r\n[設定]\r\n電話番号1=0312345678\r\n接点メッセージ1=ﾆﾕｳﾘﾖｸ1ON\r\n"));
    folder.writeBytes(QStringLiteral("t.ini"), bytes);
    Cls_Ini ini;
    ini.SetPath(path());
    ASSERT_TRUE(ini.Read());
    ini.SetSection(QStringLiteral("設定"));
    EXPECT_EQ(ini.GetString(QStringLiteral("接点メッセージ1"), {}), QStringLiteral("ﾆﾕｳﾘﾖｸ1ON"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(saved(), bytes);
}

// Files are written in code page 932: text read from a UTF-8 file that the code page cannot hold
// (here a broken byte, read as U+FFFD, and an emoji) is written as "?", as Windows writes it, and
// the store written once reads and writes the same from then on.
TEST_F(ClsIniTest, textTheCodePageCannotHoldIsWrittenAsQuestionMarksOnce)
{
    Cls_Ini ini;
    // Begins with the UTF-8 byte order mark. Format does not write it back, as the expected bytes
    // show.
    ASSERT_TRUE(
        ini.Parse(QByteArray("\xEF\xBB\xBF[\xE8\xA8\xAD\xE5\xAE\x9A]\r\na=\xFF\xF0\x9F\x98\x80x\r\n")));
    ini.SetSection(QStringLiteral("設定"));
    // In memory the text is still complete; the loss happens only in writing.
    EXPECT_EQ(ini.GetString(QStringLiteral("a"), {}), QStringLiteral("\uFFFD\U0001F600x"));
    const QByteArray once = ini.Format();
    EXPECT_EQ(once, cp932::encode(QStringLiteral("[設定]\r\na=??x\r\n")));
    Cls_Ini again;
    ASSERT_TRUE(again.Parse(once));
    EXPECT_EQ(again.Format(), once);
}

// Read is false in both cases, and the error code tells them apart: nonzero when the file could
// not be read, 0 when it was read but held no bytes.
TEST_F(ClsIniTest, readFindsNothingInAMissingOrEmptyFile)
{
    Cls_Ini missing = storeWith({}, false);
    EXPECT_FALSE(missing.Read());
    EXPECT_NE(missing.LastReadError().code, 0);
    EXPECT_EQ(missing.GetValue("S", "k", "d"), QStringLiteral("d"));

    folder.writeBytes(QStringLiteral("t.ini"), QByteArray());
    // Opens the empty file just written, since an empty list leaves the folder alone.
    Cls_Ini empty = storeWith({}, false);
    EXPECT_FALSE(empty.Read());
    EXPECT_EQ(empty.LastReadError().code, 0);
    EXPECT_EQ(empty.SectCount(), 0);
    EXPECT_TRUE(empty.Lines().isEmpty());

    // The file holds only a line end: it is read, and has no section.
    folder.writeBytes(QStringLiteral("t.ini"), "\r\n");
    Cls_Ini blank = storeWith({}, false);
    EXPECT_TRUE(blank.Read());
    EXPECT_EQ(blank.SectCount(), 0);
}

TEST_F(ClsIniTest, aLastLineWithoutLineEndIsRead)
{
    folder.writeBytes(QStringLiteral("t.ini"), "[S]\r\nk=v");
    // The store reads the file written above, not one made by the helper.
    Cls_Ini ini = storeWith({}, true);
    EXPECT_EQ(ini.GetValue("S", "k", "-"), QStringLiteral("v"));
    ASSERT_TRUE(ini.Save());
    // Saving ends the last line, so the file grows by one CrLf.
    EXPECT_EQ(saved(), QByteArray("[S]\r\nk=v\r\n"));
}

TEST_F(ClsIniTest, failedSaveKeepsTheReason)
{
    Cls_Ini noPath;
    // This store has no path and has parsed nothing, and it refuses the value outright. The
    // in-memory stores of the save cases have no path either, but had Parse called first.
    EXPECT_FALSE(noPath.SetValue("S", "k", "v"));
    EXPECT_EQ(noPath.SectCount(), 0);

    // Two ways to fail: the folder of the file does not exist, and the path names a folder.
    for (const QString &target : {folder.filePath(QStringLiteral("missing/t.ini")), folder.path()}) {
        Cls_Ini ini;
        ini.SetPath(target);
        // Succeeds because by default a change stays in memory; the disk is first touched by Save.
        ASSERT_TRUE(ini.SetValue("S", "k", "v"));
        EXPECT_FALSE(ini.Save()) << target.toStdString();
        EXPECT_NE(ini.LastSaveError().code, 0);
        EXPECT_FALSE(ini.LastSaveError().text.isEmpty());
        // The atomic way has to fail with a reason too.
        EXPECT_FALSE(ini.SaveAtomic());
        EXPECT_FALSE(ini.LastSaveError().text.isEmpty());
        // A failed save costs no data: the store still holds the value and could be saved again.
        EXPECT_EQ(ini.Lines(), (QStringList{"[S]", "k=v"}));
    }
}

TEST_F(ClsIniTest, atomicSaveReplacesTheFileWithTheSameBytes)
{
    Cls_Ini plain = storeWith({";c", "[A]", "x=1"});
    plain.SetValue("A", "y", "2");
    ASSERT_TRUE(plain.Save());
    const QByteArray expected = saved();

    // Writes the original lines again, so the second store starts from the same file and not from
    // the result of the first.
    Cls_Ini atomic = storeWith({";c", "[A]", "x=1"});
    atomic.SetValue("A", "y", "2");
    ASSERT_TRUE(atomic.SaveAtomic());
    EXPECT_EQ(saved(), expected);
    // No helper file may be left beside the target.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"t.ini"});
}

TEST_F(ClsIniTest, autoSaveModeWritesEveryChange)
{
    Cls_Ini ini = storeWith({"[A]", "x=1"});
    // Switched on after reading. From here each successful SetValue or Delete writes the file at
    // once, without a call of Save.
    ini.SetMode(1);
    ASSERT_TRUE(ini.SetValue("A", "y", "2"));
    EXPECT_EQ(saved(), fileBytes({"[A]", "x=1", "y=2"}));
    ASSERT_TRUE(ini.Delete("A", "x"));
    EXPECT_EQ(saved(), fileBytes({"[A]", "y=2"}));
    // Deleting a key that does not exist reports false.
    EXPECT_FALSE(ini.Delete("A", "nothing"));
}

TEST_F(ClsIniTest, deletingEverySectionLeavesAStoreWithoutSections)
{
    Cls_Ini ini = storeWith({"[A]", "x=1", "[A]", "y=1"});
    // An empty key deletes the whole section, with every repetition of its name, so both [A] go in
    // one call.
    EXPECT_TRUE(ini.Delete("A", ""));
    EXPECT_EQ(ini.SectCount(), 0);
    EXPECT_FALSE(ini.Delete("A", ""));
    EXPECT_EQ(ini.GetValue("A", "x", "-"), QStringLiteral("-"));
    ASSERT_TRUE(ini.Save());
    // A store without sections is written as one empty line, not as an empty file.
    EXPECT_EQ(saved(), QByteArray("\r\n"));

    // Forgets the path as well as the content, so the store needs SetPath again before it can be
    // used with a file.
    ini.Release();
    EXPECT_EQ(ini.Path(), QString());
    EXPECT_TRUE(ini.Lines().isEmpty());
}

// Typed getters: the text in the file and what comes back.
struct GetCase
{
    const char *text;
    enum Kind
    {
        Int,
        Long,
        Bool,
        Double,
        Single
    } kind;
    // A double holds each expected Int and Long exactly, so one field serves all five getters. It
    // is not looked at when an error is expected.
    double expected; // Booleans: 1 or 0
    qint32 error;    // 0: no error
};

class ClsIniGetters : public ClsIniTest, public ::testing::WithParamInterface<GetCase>
{
};

TEST_P(ClsIniGetters, convertTheStoredText)
{
    const GetCase &c = GetParam();
    Cls_Ini ini = storeWith({"[S]", "k=" + QString::fromUtf8(c.text)});
    ini.SetSection(QStringLiteral("S"));
    // Calls the getter that belongs to the kind. The default 77 is not an expected value of any
    // case, so falling back to the default would be noticed.
    const auto get = [&]() -> double {
        switch (c.kind) {
        case GetCase::Int:
            return ini.GetInt(QStringLiteral("k"), 77);
        case GetCase::Long:
            return ini.GetLong(QStringLiteral("k"), 77);
        case GetCase::Bool:
            return ini.GetBool(QStringLiteral("k"), false) ? 1 : 0;
        case GetCase::Double:
            return ini.GetDouble(QStringLiteral("k"), 77);
        case GetCase::Single:
            return ini.GetSingle(QStringLiteral("k"), 77);
        }
        // Reached only if the kind is none of the five above.
        return -1;
    };
    if (c.error == 0) {
        // Exact comparison works because the fractions in the table, such as 0.5 and -0.25, are
        // exact in binary.
        EXPECT_EQ(get(), c.expected);
        return;
    }
    try {
        get();
        ADD_FAILURE() << "no error for " << c.text;
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, c.error);
        EXPECT_EQ(e.description, c.error == vberr::Overflow ? QStringLiteral("オーバーフローしました。")
                                                            : QStringLiteral("型が一致しません。"));
    }
}

constexpr qint32 TM = vberr::TypeMismatch;
constexpr qint32 OV = vberr::Overflow;

// Whole numbers round halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is
// tested after rounding, so -32768.5 becomes -32768 and fits, while 32767.5 becomes 32768 and
// overflows. Bool takes True or False in either case, or a number, where anything but zero is true
// and 0.1 is not rounded down first. Exponents are read by Double but refused by Int. Empty or
// blank text is a type mismatch and does not give the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClsIniGetters,
    ::testing::Values(GetCase{"12", GetCase::Int, 12, 0}, GetCase{" -7\t", GetCase::Int, -7, 0},
                      GetCase{"+5", GetCase::Int, 5, 0}, GetCase{"32767", GetCase::Int, 32767, 0},
                      GetCase{"-32768", GetCase::Int, -32768, 0}, GetCase{"32768", GetCase::Int, 0, OV},
                      GetCase{"-32769", GetCase::Int, 0, OV},
                      GetCase{"99999999999999999999", GetCase::Int, 0, OV},
                      GetCase{"2.5", GetCase::Int, 2, 0}, GetCase{"3.5", GetCase::Int, 4, 0},
                      GetCase{"2.51", GetCase::Int, 3, 0}, GetCase{"-2.5", GetCase::Int, -2, 0},
                      GetCase{"-0.6", GetCase::Int, -1, 0}, GetCase{".4", GetCase::Int, 0, 0},
                      GetCase{"7.", GetCase::Int, 7, 0}, GetCase{"32767.5", GetCase::Int, 0, OV},
                      GetCase{"-32768.5", GetCase::Int, -32768, 0}, GetCase{"", GetCase::Int, 0, TM},
                      GetCase{"  ", GetCase::Int, 0, TM}, GetCase{"abc", GetCase::Int, 0, TM},
                      GetCase{"1 2", GetCase::Int, 0, TM}, GetCase{"１２", GetCase::Int, 0, TM},
                      GetCase{"1e2", GetCase::Int, 0, TM}, GetCase{"&H10", GetCase::Int, 0, TM},
                      GetCase{"1,000", GetCase::Int, 0, TM}, GetCase{".", GetCase::Int, 0, TM},
                      GetCase{"-", GetCase::Int, 0, TM}, GetCase{"True", GetCase::Int, 0, TM},
                      GetCase{"2147483647", GetCase::Long, 2147483647, 0},
                      GetCase{"-2147483648", GetCase::Long, -2147483648.0, 0},
                      GetCase{"2147483648", GetCase::Long, 0, OV}, GetCase{"x1", GetCase::Long, 0, TM},
                      GetCase{"True", GetCase::Bool, 1, 0}, GetCase{"tRUE", GetCase::Bool, 1, 0},
                      GetCase{" FALSE ", GetCase::Bool, 0, 0}, GetCase{"0", GetCase::Bool, 0, 0},
                      GetCase{"-1", GetCase::Bool, 1, 0}, GetCase{"0.0", GetCase::Bool, 0, 0},
                      GetCase{"0.1", GetCase::Bool, 1, 0}, GetCase{"Yes", GetCase::Bool, 0, TM},
                      GetCase{"", GetCase::Bool, 0, TM}, GetCase{"1.5E+3", GetCase::Double, 1500, 0},
                      GetCase{" -0.25 ", GetCase::Double, -0.25, 0}, GetCase{"1e999", GetCase::Double, 0, OV},
                      GetCase{"inf", GetCase::Double, 0, TM}, GetCase{"1e", GetCase::Double, 0, TM},
                      GetCase{"3.5e38", GetCase::Single, 0, OV}, GetCase{"0.5", GetCase::Single, 0.5, 0}));

TEST_F(ClsIniTest, gettersGiveTheDefaultForAMissingKeyAndEmptyTextForAnEmptyValue)
{
    Cls_Ini ini = storeWith({"[S]", "e="});
    ini.SetSection(QStringLiteral("S"));
    // The key exists, so its empty text wins over the default. Only a missing key brings the
    // default back.
    EXPECT_EQ(ini.GetString(QStringLiteral("e"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.GetString(QStringLiteral("m"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.GetInt(QStringLiteral("m"), -300), -300);
    EXPECT_EQ(ini.GetLong(QStringLiteral("m"), 100000), 100000);
    EXPECT_TRUE(ini.GetBool(QStringLiteral("m"), true));
    // The default comes back unchanged to the last bit; a trip through a shortened text form would
    // lose the tail of 0.1 + 0.2.
    EXPECT_EQ(ini.GetDouble(QStringLiteral("m"), 0.1 + 0.2), 0.1 + 0.2);
}

TEST_F(ClsIniTest, settersWriteTheTextFormsTheGettersReadBack)
{
    Cls_Ini ini = storeWith({});
    ini.SetSection(QStringLiteral("S"));
    // The lowest Int, and below it the highest Long, so the limits themselves survive the way to
    // the file and back.
    ini.SetInt(QStringLiteral("i"), -32768);
    ini.SetLong(QStringLiteral("l"), 2147483647);
    ini.SetBool(QStringLiteral("t"), true);
    ini.SetBool(QStringLiteral("f"), false);
    // Outer blanks and the "=" must survive: the line is split at its first "=" and the value is
    // not trimmed.
    ini.SetString(QStringLiteral("s"), QStringLiteral(" a=b "));
    // Written as "1.25E+20", the exponent form that GetDouble reads.
    ini.SetDouble(QStringLiteral("d"), 1.25e20);
    ini.SetSingle(QStringLiteral("g"), 0.5f);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(saved(), fileBytes({"[S]", "i=-32768", "l=2147483647", "t=True", "f=False", "s= a=b ",
                                  "d=1.25E+20", "g=0.5"}));

    // A second store on the saved file, so the values come from the disk and not from the memory
    // of the first.
    Cls_Ini back = storeWith({}, true);
    back.SetSection(QStringLiteral("S"));
    EXPECT_EQ(back.GetInt(QStringLiteral("i"), 0), -32768);
    EXPECT_EQ(back.GetLong(QStringLiteral("l"), 0), 2147483647);
    EXPECT_TRUE(back.GetBool(QStringLiteral("t"), false));
    // The defaults here and around it differ from the stored values, so a key that was not found
    // would fail the comparison.
    EXPECT_FALSE(back.GetBool(QStringLiteral("f"), true));
    EXPECT_EQ(back.GetString(QStringLiteral("s"), {}), QStringLiteral(" a=b "));
    EXPECT_EQ(back.GetDouble(QStringLiteral("d"), 0), 1.25e20);
    EXPECT_EQ(back.GetSingle(QStringLiteral("g"), 0), 0.5f);
}
