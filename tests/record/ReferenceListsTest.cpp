// Reference lists read from DEFAULT.CFG: which section each variant uses, file order versus
// sorting, descriptions matched by name, and lookups of procedure strings.
#include "ReferenceLists.h"

#include "Globals.h"
#include "PrintQString.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Pairs an entry's name with its text, so that a whole list can be compared at once, order
// included.
struct Entry
{
    QString name;
    QString text;
    bool operator==(const Entry &) const = default;
};

// Reads name and text by the same index, so a text attached to the wrong name shows up in the
// comparison. An empty list gives an empty result.
QList<Entry> entriesOf(const CStringList &list)
{
    QList<Entry> out;
    for (qint32 i = 0; i < list.Count(); ++i)
        out.append(Entry{list.Strings(i), EntryText(list, i)});
    return out;
}

// GoogleTest finds this overload through the namespace of Entry and uses it to show the entries of
// a failed comparison as {name = text}.
void PrintTo(const Entry &e, std::ostream *os)
{
    *os << '{' << e.name.toStdString() << " = " << e.text.toStdString() << '}';
}

// Both variants' sections, each with something that tells them apart.
const QStringList kBothVariants = {
    QStringLiteral("; reference data"),
    QStringLiteral("[留守番情報Ａ]"),
    QStringLiteral("Ａセンター=D5D0D8"),
    QStringLiteral("[留守番情報Ｄ]"),
    QStringLiteral("伝言ダイヤル=D4D1D8"),
    QStringLiteral("ボイスメール=D5D2D8"),
    QStringLiteral("[留守番説明Ａ]"),
    QStringLiteral("Ａセンター=アナログ回線用"),
    QStringLiteral("[留守番説明Ｆ]"),
    QStringLiteral("伝言ダイヤル=携帯電話の伝言ダイヤル"),
    QStringLiteral("(ユーザー設定)=自分で手順を書きます"),
    QStringLiteral("[手順文字列Ａ]"),
    QStringLiteral("タダ電通報=D4D2D7"),
    QStringLiteral("[手順文字列Ｆ]"),
    QStringLiteral("タダ電通報=D9D1D7"),
};

// The loaders fill program-wide lists, which this fixture does not reset. A test therefore has to
// write its file and load again before it looks at them.
class ReferenceListsTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves just this method; the calling test goes on.
    void writeCfg(const QStringList &lines) const
    {
        ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("DEFAULT.CFG")), lines));
    }

    TestFolder folder;
};

// The installed DEFAULT.CFG with one section taken out (or left without keys): the program must
// not start on it, and the reason names the file and the section.
class DefaultCfgSections : public ::testing::TestWithParam<const char16_t *>
{
};

TEST_P(DefaultCfgSections, aMissingOrEmptySectionIsNamed)
{
    TestFolder folder;
    folder.installDataFiles();
    const QString path = folder.filePath(QStringLiteral("DEFAULT.CFG"));
    QString reason;
    // The untouched file has to pass first. Otherwise a refusal later on would not show that the
    // cut section was the cause.
    ASSERT_TRUE(CheckDefaultCfgSections(path, &reason)) << reason.toStdString();

    const QString section = QString::fromUtf16(GetParam());
    // Read once, before the loop overwrites the file, so that the second round also cuts from the
    // full content.
    const std::optional<QStringList> lines = textfile::readLines(path);
    ASSERT_TRUE(lines.has_value());
    // The first round drops the section with its header; the second keeps the header and drops
    // what follows it. Both must give the same reason.
    for (const bool keepHeader : {false, true}) {
        QStringList cut;
        bool inside = false;
        for (const QString &line : *lines) {
            // Each header line switches the state, so the section reaches up to the next header
            // and includes its own. Lines before the first header are kept.
            if (line.startsWith(QLatin1Char('[')))
                inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            if (!inside || (keepHeader && line.startsWith(QLatin1Char('['))))
                cut << line;
        }
        // Fewer lines prove that something was cut. A misspelt section name would leave the
        // content whole.
        ASSERT_LT(cut.size(), lines->size()) << "the section is in the installed file";
        ASSERT_TRUE(textfile::writeLines(path, cut));
        EXPECT_FALSE(CheckDefaultCfgSections(path, &reason));
        // Passing both arguments in one call fills them in a single pass, so a percent sign in the
        // path cannot be taken for a place marker.
        EXPECT_EQ(reason, QStringLiteral("%1 に [%2] の項目がありません。").arg(path, section)) << keepHeader;
    }
}

// Sections of both variants are listed, so a file that lacks those of either type is refused.
INSTANTIATE_TEST_SUITE_P(Sections, DefaultCfgSections,
                         ::testing::Values(u"フリーメッセージコード", u"拡張フリーメッセージコード", u"留守番情報Ａ",
                                           u"留守番情報Ｄ", u"留守番説明Ａ", u"留守番説明Ｆ", u"登録不可番号",
                                           u"文字数制限", u"手順文字列Ａ", u"手順文字列Ｆ"));

TEST(DefaultCfgSectionsOther, anotherFileInItsPlaceNamesTheFirstSection)
{
    TestFolder folder;
    // A file without any section header lacks all of them, and the reason names the first one
    // looked for. Only the end of the reason is compared, as the path is not of interest here.
    folder.writeBytes(QStringLiteral("DEFAULT.CFG"), "port,file\r\nCOM1,tokyo.ini\r\n");
    QString reason;
    EXPECT_FALSE(CheckDefaultCfgSections(folder.filePath(QStringLiteral("DEFAULT.CFG")), &reason));
    EXPECT_TRUE(reason.endsWith(QStringLiteral("[フリーメッセージコード] の項目がありません。"))) << reason.toStdString();
}

} // namespace

TEST_F(ReferenceListsTest, answerListStartsWithUserEntryAndKeepsFileOrder)
{
    writeCfg(kBothVariants);
    G_ModelType = model::FType;
    LoadAnswerLists();

    // The user entry is not in [留守番情報Ｄ], yet it leads the list with an empty text. The other two
    // keep the file's order; sorted by character code, ボイスメール would come before 伝言ダイヤル.
    const QList<Entry> expected = {{QStringLiteral("(ユーザー設定)"), QString()},
                                   {QStringLiteral("伝言ダイヤル"), QStringLiteral("D4D1D8")},
                                   {QStringLiteral("ボイスメール"), QStringLiteral("D5D2D8")}};
    EXPECT_EQ(entriesOf(G_AnswerList), expected);
}

TEST_F(ReferenceListsTest, descriptionsFollowTheServicesByNameWithEmptyWhereMissing)
{
    writeCfg(kBothVariants);
    G_ModelType = model::FType;
    LoadAnswerLists();

    // The order is that of the services, not of [留守番説明Ｆ], where the user entry comes second.
    // ボイスメール has no description and gets an empty one instead of being left out, which keeps the
    // indexes of both lists in step.
    const QList<Entry> expected = {{QStringLiteral("(ユーザー設定)"), QStringLiteral("自分で手順を書きます")},
                                   {QStringLiteral("伝言ダイヤル"), QStringLiteral("携帯電話の伝言ダイヤル")},
                                   {QStringLiteral("ボイスメール"), QString()}};
    EXPECT_EQ(entriesOf(G_AnswerHelp), expected);
}

// One model code with what its sections in kBothVariants must yield.
struct VariantCase
{
    qint16 model;
    QStringList services; // after the user entry
    QString tadaProc;
};

class ReferenceListsVariant : public ReferenceListsTest, public ::testing::WithParamInterface<VariantCase>
{
};

TEST_P(ReferenceListsVariant, modelCodeChoosesTheSections)
{
    writeCfg(kBothVariants);
    // Start from the other variant's lists, as after opening a file of the other type.
    G_ModelType = GetParam().model == model::AType ? model::FType : model::AType;
    // Filling everything from the other variant first means that entries surviving the second load
    // would break the exact comparisons below.
    LoadAnswerLists();
    LoadProcedureStrings();

    G_ModelType = GetParam().model;
    LoadAnswerLists();
    LoadProcedureStrings();

    EXPECT_EQ(G_AnswerList.texts(), QStringList{QStringLiteral("(ユーザー設定)")} + GetParam().services);
    // Same names in the same order, so an index means the same service in both lists.
    EXPECT_EQ(G_AnswerHelp.texts(), G_AnswerList.texts());
    EXPECT_EQ(strTadaProc, GetParam().tadaProc);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ReferenceListsVariant,
    ::testing::Values(VariantCase{model::AType, {QStringLiteral("Ａセンター")}, QStringLiteral("D4D2D7")},
                      VariantCase{model::FType,
                                  {QStringLiteral("伝言ダイヤル"), QStringLiteral("ボイスメール")},
                                  QStringLiteral("D9D1D7")},
                      // Any code other than the A type's takes the F sections.
                      VariantCase{0,
                                  {QStringLiteral("伝言ダイヤル"), QStringLiteral("ボイスメール")},
                                  QStringLiteral("D9D1D7")}));

// The key names are dropped and the values sorted: 110, 119, 118 in the file become 110, 118, 119.
// The section that follows shows that reading stops at its header, as D9 must not appear.
TEST_F(ReferenceListsTest, ngNumbersAreTheValuesSorted)
{
    writeCfg({QStringLiteral("[登録不可番号]"), QStringLiteral("警察=110"), QStringLiteral("火事=119"),
              QStringLiteral("海上=118"), QStringLiteral("[手順文字列Ｆ]"), QStringLiteral("タダ電通報=D9")});
    LoadNgNumbers();
    EXPECT_EQ(G_NgNumberList.texts(), (QStringList{"110", "118", "119"}));
}

TEST_F(ReferenceListsTest, ngNumbersUnderOneKeyNameAreAllKeptAndBlanksDoNotHideThem)
{
    // A lookup by key could return just one of these lines, so the values have to be collected
    // line by line. Blanks around the equals sign and after the value are dropped, and the empty
    // value adds no entry.
    writeCfg({QStringLiteral("[登録不可番号]"), QStringLiteral("NG=177"), QStringLiteral("NG = 110"),
              QStringLiteral("NG="), QStringLiteral("NG=117 ")});
    LoadNgNumbers();
    EXPECT_EQ(G_NgNumberList.texts(), (QStringList{"110", "117", "177"}));
}

TEST_F(ReferenceListsTest, missingFileLeavesOnlyTheUnconditionalEntries)
{
    // Lists from an earlier load must not survive.
    writeCfg(kBothVariants + QStringList{QStringLiteral("[登録不可番号]"), QStringLiteral("a=110")});
    // Fills the lists from the file before it is removed, so that the second round has something
    // to clear.
    LoadAnswerLists();
    LoadNgNumbers();
    LoadProcedureStrings();
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("DEFAULT.CFG"))));

    LoadAnswerLists();
    LoadNgNumbers();
    LoadProcedureStrings();

    // The user entry does not depend on the file and stays in both lists, with an empty text. The
    // number list and the procedure string must be empty.
    EXPECT_EQ(entriesOf(G_AnswerList), (QList<Entry>{{QStringLiteral("(ユーザー設定)"), QString()}}));
    EXPECT_EQ(entriesOf(G_AnswerHelp), (QList<Entry>{{QStringLiteral("(ユーザー設定)"), QString()}}));
    EXPECT_EQ(G_NgNumberList.Count(), 0);
    EXPECT_EQ(strTadaProc, QString());
}

TEST_F(ReferenceListsTest, loadersSeeTheFilesCurrentContent)
{
    writeCfg({QStringLiteral("[手順文字列Ｆ]"), QStringLiteral("タダ電通報=D9D7")});
    LoadProcedureStrings();
    ASSERT_EQ(strTadaProc, QStringLiteral("D9D7"));

    // The section is still there but the key is not. The string must become empty: neither the
    // earlier D9D7 nor the value of another key may be used.
    writeCfg({QStringLiteral("[手順文字列Ｆ]"), QStringLiteral("別のキー=D9D7")});
    LoadProcedureStrings();
    EXPECT_EQ(strTadaProc, QString());
}

// The label is free text shown on failure, not part of the test's name, so it may contain spaces.
struct FindCase
{
    const char *label;
    QString text;
    qint16 index;
};

class FindAnswerIndexTest : public ::testing::TestWithParam<FindCase>
{
};

// Index 0 is the answer for no match, and the search leaves that entry out: D9 is the text of
// entry 0 but still counts as not found. Of the equal strings at 1 and 3 the first is returned. An
// empty text is a value like others and matches entry 2.
TEST_P(FindAnswerIndexTest, matchesProcedureStringsExactlyFromEntryOne)
{
    CStringList answers;
    answers.AddObject(QStringLiteral("(ユーザー設定)"), QStringLiteral("D9"));
    answers.AddObject(QStringLiteral("a"), QStringLiteral("D5D0D8"));
    answers.AddObject(QStringLiteral("b"), QString());
    answers.AddObject(QStringLiteral("c"), QStringLiteral("D5D0D8"));
    answers.AddObject(QStringLiteral("d"), QStringLiteral("03,1234D8"));
    EXPECT_EQ(FindAnswerIndexIn(answers, GetParam().text), GetParam().index) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindAnswerIndexTest,
    ::testing::Values(FindCase{"first of two equal strings", QStringLiteral("D5D0D8"), 1},
                      FindCase{"a service with an empty string", QString(), 2},
                      FindCase{"dial symbols", QStringLiteral("03,1234D8"), 4},
                      FindCase{"entry 0 is never a match", QStringLiteral("D9"), 0},
                      FindCase{"letter case counts", QStringLiteral("d5d0d8"), 0},
                      FindCase{"character width counts", QStringLiteral("Ｄ５Ｄ０Ｄ８"), 0},
                      FindCase{"no prefix match", QStringLiteral("D5D0"), 0}));
