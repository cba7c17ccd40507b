// Procedure strings as the editor judges and explains them.
#include "ProcedureText.h"

#include "PrintQString.h"

#include <gtest/gtest.h>

namespace {

struct AcceptCase
{
    const char *label;
    QString text;
    bool acceptable;
    QString problem; // what the editor says next to a refused string
};

// The common end of every message about a character. The character itself goes in front in 「」; a
// blank or a line break is named in words, because it could not be seen between the brackets.
const QString kAllowed = QStringLiteral("は使用できません。使用できるのは半角の 0～9 * # , D E です。");

class AcceptableProcedure : public ::testing::TestWithParam<AcceptCase>
{
};

// 15 symbols repeated 4 times make 60, cut to 50: the longest string still accepted. One more
// character gives the refused 51.
const QString kFiftyValid = QStringLiteral("0123456789*#,DE").repeated(4).left(50);

} // namespace

// Both functions are checked on the same string, so the verdict and the message cannot drift
// apart: an accepted string has an empty problem, a refused one a text.
TEST_P(AcceptableProcedure, judgesLengthAndCharacters)
{
    EXPECT_EQ(IsAcceptableProcedure(GetParam().text), GetParam().acceptable) << GetParam().label;
    EXPECT_EQ(ProcedureProblem(GetParam().text), GetParam().problem) << GetParam().label;
}

// The first refused character is the one named: in "D5d0" the D and the 5 pass and the message is
// about d. Full-width forms are characters of their own and are refused even where the half-width
// one is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptableProcedure,
    ::testing::Values(
        AcceptCase{"empty", QString(), true, QString()},
        AcceptCase{"every allowed symbol", QStringLiteral("0123456789#*,DE"), true, QString()},
        AcceptCase{"50 characters", kFiftyValid, true, QString()},
        AcceptCase{"51 characters", kFiftyValid + QLatin1Char('0'), false,
                   QStringLiteral("51文字あります。50文字まで入力できます。")},
        AcceptCase{"lower-case d", QStringLiteral("D5d0"), false, QStringLiteral("「d」") + kAllowed},
        AcceptCase{"another letter", QStringLiteral("D5A"), false, QStringLiteral("「A」") + kAllowed},
        AcceptCase{"full-width digit", QStringLiteral("D5０"), false, QStringLiteral("「０」") + kAllowed},
        AcceptCase{"full-width D", QStringLiteral("Ｄ9"), false, QStringLiteral("「Ｄ」") + kAllowed},
        AcceptCase{"hyphen", QStringLiteral("03-1234"), false, QStringLiteral("「-」") + kAllowed},
        AcceptCase{"blank", QStringLiteral("D5 D8"), false, QStringLiteral("半角の空白") + kAllowed},
        AcceptCase{"line break", QStringLiteral("D5\nD8"), false, QStringLiteral("改行") + kAllowed},
        // The character is named before the length.
        AcceptCase{"long and wrong", kFiftyValid + QLatin1Char('x'), false,
                   QStringLiteral("「x」") + kAllowed}));

namespace {

// A procedure and the lines shown for it, in order. There can be fewer lines than commands.
struct StepsCase
{
    QString procedure;
    QStringList steps;
};

class ProcedureSteps : public ::testing::TestWithParam<StepsCase>
{
};

} // namespace

TEST_P(ProcedureSteps, explainsEachStepInWords)
{
    EXPECT_EQ(ProcedureStepTexts(GetParam().procedure), GetParam().steps)
        << GetParam().procedure.toStdString();
}

// Neighbouring waits are added up: D0 is 1 second and D1 is 5, so D0D1 shows 6, and D2D2 shows 20.
// Symbols outside a D command are collected into one dialling step, comma included. A command
// takes a single character after the D, so in "D2D2#1" dialling starts at the #.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcedureSteps,
    ::testing::Values(StepsCase{QStringLiteral("D5D0D8"),
                                {QStringLiteral("ONLINEを待つ"), QStringLiteral("1秒待つ"),
                                 QStringLiteral("メッセージ送信")}},
                      StepsCase{QStringLiteral("03,1234D0D1D8"),
                                {QStringLiteral("03,1234をダイヤル"), QStringLiteral("6秒待つ"),
                                 QStringLiteral("メッセージ送信")}},
                      StepsCase{QStringLiteral("D4D6D7D9"),
                                {QStringLiteral("ONLINEにする"), QStringLiteral("RINGを待つ"),
                                 QStringLiteral("強制切断"), QStringLiteral("通報先電話番号送信")}},
                      StepsCase{QStringLiteral("D2D2#1"),
                                {QStringLiteral("20秒待つ"), QStringLiteral("#1をダイヤル")}},
                      // Commands without meaning, and E, show nothing.
                      StepsCase{QStringLiteral("D3EDX"), {}}, StepsCase{QString(), {}}));
