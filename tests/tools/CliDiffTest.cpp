// cv7f-tool diff run as a process on pairs of settings files: the lines it prints and its status.
#include "CliTestSupport.h"

#include "Globals.h"
#include "NamedCase.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

struct DiffCase
{
    const char *name;
    std::function<void(DeviceSettings &)> changeA;
    std::function<void(DeviceSettings &)> changeB;
    QStringList lines;
};

class DiffFiles : public ::testing::TestWithParam<DiffCase>
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }
    TestFolder folder;
};

TEST_P(DiffFiles, printsOneLinePerDifferingKeyAndSaysByItsStatusWhetherAnyDiffer)
{
    DeviceSettings a = SendableSettings(model::FType);
    DeviceSettings b = a;
    GetParam().changeA(a);
    GetParam().changeB(b);
    const QString pathA = WriteSettings(folder, QStringLiteral("a.INI"), a);
    const QString pathB = WriteSettings(folder, QStringLiteral("b.INI"), b);

    const ToolResult result = RunTool(folder, {QStringLiteral("diff"), pathA, pathB});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.outLines(), GetParam().lines);
    EXPECT_EQ(result.status, GetParam().lines.isEmpty() ? 0 : 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
}

const auto kNoChange = [](DeviceSettings &) {};

INSTANTIATE_TEST_SUITE_P(
    Pairs, DiffFiles,
    ::testing::Values(
        DiffCase{"sameFiles", kNoChange, kNoChange, {}},
        DiffCase{"aNumberAnOptionAndAMessage",
                 [](DeviceSettings &s) {
                     s.intCallTimer = 30;
                     s.blnBlackOut = false;
                     s.strMessage(3) = QStringLiteral("ﾃｲｼ");
                 },
                 [](DeviceSettings &s) {
                     s.intCallTimer = 45;
                     s.blnBlackOut = true;
                     s.strMessage(3) = QStringLiteral("倉庫の扉");
                 },
                 {QStringLiteral("停電通報: False → True"), QStringLiteral("呼出タイマー: 30 → 45"),
                  QStringLiteral("接点メッセージ3: ﾃｲｼ → 倉庫の扉")}},
        // The accepted numbers end at the first blank one: a number after it never reaches a
        // device, so a file holding it writes the same device as one without.
        DiffCase{"onlyWhatTheImageDoesNotCarry",
                 [](DeviceSettings &s) {
                     s.strRecNumber(1).clear();
                     s.strRecNumber(2).clear();
                 },
                 [](DeviceSettings &s) {
                     s.strRecNumber(1).clear();
                     s.strRecNumber(2) = QStringLiteral("0459998888");
                 },
                 {}},
        // Opening a file cuts the blanks at the end of a message, as the window does.
        DiffCase{"onlyWhatOpeningTheFileNormalises",
                 kNoChange,
                 [](DeviceSettings &s) { s.strMessage(1) += QStringLiteral("  "); },
                 {}},
        // In the order a saved file holds the keys: the numbers before the types.
        DiffCase{"aDestinationsTypeAndNumber",
                 [](DeviceSettings &s) {
                     s.intTelType(3) = teltype::Unused;
                     s.strTelNum(3).clear();
                 },
                 [](DeviceSettings &s) {
                     s.intTelType(3) = teltype::Voice;
                     s.strTelNum(3) = QStringLiteral("0471234567");
                 },
                 {QStringLiteral("電話番号3:  → 0471234567"), QStringLiteral("通報種別3: 0 → 1")}}),
    named::CaseName());

struct TroubleCase
{
    const char *name;
    // Returns the two arguments; the folder holds a good settings file "good.INI".
    std::function<QStringList(const TestFolder &, const QString &good)> arrange;
    // What standard error must hold besides the file's path.
    QString reason;
    QString namedPath; // the path the message must name
};

class DiffTrouble : public ::testing::TestWithParam<TroubleCase>
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }
    TestFolder folder;
};

TEST_P(DiffTrouble, endsWithStatusTwoNamingTheFileAndWhy)
{
    const QString good = WriteSettings(folder, QStringLiteral("good.INI"), SendableSettings(model::FType));
    const QStringList paths = GetParam().arrange(folder, good);
    const ToolResult result = RunTool(folder, QStringList{QStringLiteral("diff")} + paths);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 2) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    const QString named = GetParam().namedPath.isEmpty() ? paths.last() : GetParam().namedPath;
    EXPECT_TRUE(result.err.contains(named)) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(GetParam().reason)) << result.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DiffTrouble,
    ::testing::Values(TroubleCase{"missingSecond",
                                  [](const TestFolder &f, const QString &good) {
                                      return QStringList{good, f.filePath(QStringLiteral("none.INI"))};
                                  },
                                  QStringLiteral("見つかりません"),
                                  {}},
                      TroubleCase{"missingFirst",
                                  [](const TestFolder &f, const QString &good) {
                                      return QStringList{f.filePath(QStringLiteral("none.INI")), good};
                                  },
                                  QStringLiteral("見つかりません"), QStringLiteral("none.INI")},
                      TroubleCase{"aFolder",
                                  [](const TestFolder &f, const QString &good) {
                                      return QStringList{good, f.path()};
                                  },
                                  QStringLiteral("フォルダー"),
                                  {}},
                      TroubleCase{"aDevice",
                                  [](const TestFolder &, const QString &good) {
                                      return QStringList{good, QStringLiteral("/dev/zero")};
                                  },
                                  QStringLiteral("通常のファイルではありません"),
                                  {}},
                      TroubleCase{"aValueThatCannotBeRead",
                                  [](const TestFolder &f, const QString &good) {
                                      f.writeBytes(
                                          QStringLiteral("bad.INI"),
                                          textfile::encodeLines({QStringLiteral("[設定]"),
                                                                 QStringLiteral("呼出タイマー=長め")}));
                                      return QStringList{good, f.filePath(QStringLiteral("bad.INI"))};
                                  },
                                  QStringLiteral("「呼出タイマー」の値「長め」を読み取れません。"),
                                  {}},
                      TroubleCase{"theOtherVariant",
                                  [](const TestFolder &f, const QString &good) {
                                      return QStringList{good, WriteSettings(f, QStringLiteral("seven-a.INI"),
                                                                             SendableSettings(model::AType))};
                                  },
                                  QStringLiteral("機種が違うため比べられません"),
                                  {}}),
    named::CaseName());

// B lacks keys, the variant among them: it takes A's variant and A's defaults for what it lacks,
// as the window does with A on screen, whatever the command was run with or read before.
TEST(DiffVariants, aFileWithoutItsVariantIsReadAsTheVariantOfTheFileItIsComparedWith)
{
    TestFolder folder;
    PrepareProgramFolder(folder);
    DeviceSettings a = SendableSettings(model::AType);
    const QString pathA = WriteSettings(folder, QStringLiteral("a.INI"), a);
    folder.writeBytes(QStringLiteral("b.INI"),
                      textfile::encodeLines({QStringLiteral("[設定]"), QStringLiteral("呼出タイマー=45")}));
    const QString pathB = folder.filePath(QStringLiteral("b.INI"));

    const ToolResult aFirst = RunTool(folder, {QStringLiteral("diff"), pathA, pathB});
    ASSERT_TRUE(aFirst.finished);
    EXPECT_EQ(aFirst.status, 1) << aFirst.err.toStdString();
    ASSERT_FALSE(aFirst.outLines().isEmpty());
    EXPECT_FALSE(aFirst.err.contains(QStringLiteral("機種が違う"))) << aFirst.err.toStdString();
    EXPECT_TRUE(aFirst.outLines().contains(QStringLiteral("呼出タイマー: %1 → 45").arg(a.intCallTimer)))
        << aFirst.out.toStdString();

    // The other way round B is read first, as the program starts: an F-type record, which an
    // A-type file cannot be compared with.
    const ToolResult bFirst = RunTool(folder, {QStringLiteral("diff"), pathB, pathA});
    ASSERT_TRUE(bFirst.finished);
    EXPECT_EQ(bFirst.status, 2);
    EXPECT_TRUE(bFirst.err.contains(QStringLiteral("機種が違うため比べられません"))) << bFirst.err.toStdString();
}

// Values from a file never drive the terminal: control characters come out written as \xNN.
TEST(DiffOutput, controlCharactersFromAFileAreShownEscaped)
{
    TestFolder folder;
    PrepareProgramFolder(folder);
    const QString pathA = WriteSettings(folder, QStringLiteral("a.INI"), SendableSettings(model::FType));
    folder.writeBytes(QStringLiteral("b.INI"), textfile::encodeLines({QStringLiteral("[設定]"),
                                                                      QStringLiteral("呼出タイマー=\x1b]2;owned\x07\x01")}));
    const ToolResult result = RunTool(folder, {QStringLiteral("diff"), pathA, folder.filePath(QStringLiteral("b.INI"))});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(result.err.contains(QChar(0x1b)));
    EXPECT_FALSE(result.err.contains(QChar(0x07)));
    EXPECT_TRUE(result.err.contains(QStringLiteral("\\x1b]2;owned\\x07\\x01"))) << result.err.toStdString();
}

// A record without a text destination keeps its texts unchecked; what the device will not hold
// of them is said, and "the same" does not hide it.
TEST(DiffNotes, textTheDeviceWillNotHoldIsSaidForEachFile)
{
    TestFolder folder;
    PrepareProgramFolder(folder);
    DeviceSettings a = SendableSettings(model::FType);
    for (int i = 1; i <= 6; ++i) {
        if (a.intTelType(i) == teltype::ToneModem)
            a.intTelType(i) = teltype::Voice;
    }
    a.strMessage(8) = QStringLiteral("①号機異常");
    const QString pathA = WriteSettings(folder, QStringLiteral("a.INI"), a);
    const QString pathB = WriteSettings(folder, QStringLiteral("b.INI"), a);
    const ToolResult result = RunTool(folder, {QStringLiteral("diff"), pathA, pathB});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.isEmpty());
    for (const QString &path : {pathA, pathB})
        EXPECT_TRUE(result.err.contains(path + QStringLiteral(": 注意：入力４ OFF の「①」は本体に書き込まれません。")))
            << result.err.toStdString();
}

} // namespace
