/*
 * Checks three rules behind the options: how typed text becomes a number that fits its field, how
 * the judging time's step grows while changes are repeated, and which controls are enabled for a
 * model and a control state. The tests are tables of inputs and expected results, compared with
 * what one function returns, and they need no settings file.
 */
#include "Globals.h"
#include "NamedCase.h"
#include "OptionsRules.h"

#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// One text is read into both widths. The two results differ only where the number does not fit
// into 16 bits.
struct TypedCase
{
    const char16_t *text;
    qint16 int16;
    qint32 int32;
};

class TypedNumberTest : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedNumberTest, storesTheLeadingNumberRoundedAndHeldInTheField)
{
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(TypedInt16(text), GetParam().int16) << text.toStdString();
    EXPECT_EQ(TypedInt32(text), GetParam().int32) << text.toStdString();
}

// Halves round to the even neighbour, so 1.5 and 2.5 both give 2 and .5 gives 0, while 2.51 gives
// 3. An exponent counts if it has digits: 1e3 is 1000, but 7e is 7. Reading stops at the first
// character that does not fit, so "12 34" is 12. Numbers too large are held at the limit: 99999
// becomes 32767 in 16 bits and 99999999999 becomes 2147483647 in 32. Full-width digits are not
// read as digits.
INSTANTIATE_TEST_SUITE_P(Texts, TypedNumberTest,
                         ::testing::Values(TypedCase{u"12abc", 12, 12}, TypedCase{u"abc", 0, 0},
                                           TypedCase{u"", 0, 0}, TypedCase{u"  700", 700, 700},
                                           TypedCase{u"-5", -5, -5}, TypedCase{u"+8ms", 8, 8},
                                           TypedCase{u"1.5", 2, 2}, TypedCase{u"2.5", 2, 2},
                                           TypedCase{u"2.51", 3, 3}, TypedCase{u".5", 0, 0},
                                           TypedCase{u"1e3", 1000, 1000}, TypedCase{u"7e", 7, 7},
                                           TypedCase{u"12 34", 12, 12}, TypedCase{u"-", 0, 0},
                                           TypedCase{u"99999", 32767, 99999},
                                           TypedCase{u"-99999", -32768, -99999},
                                           TypedCase{u"99999999999", 32767, 2147483647},
                                           TypedCase{u"１２", 0, 0}));

TEST(JudgeTimeStepTest, stepGrowsEveryTwentyChanges)
{
    // Both ends of the bands are listed: change 19 is the last with step 100 and change 20 the
    // first with 500. From 100 changes on the step stays at 50000.
    const std::pair<int, qint32> cases[] = {{0, 100},    {19, 100},   {20, 500},   {39, 500},
                                            {40, 1000},  {59, 1000},  {60, 5000},  {79, 5000},
                                            {80, 10000}, {99, 10000}, {100, 50000}, {1000, 50000}};
    for (const auto &[changes, step] : cases)
        EXPECT_EQ(JudgeTimeStep(changes), step) << changes;
}

TEST(JudgeTimeStepTest, holdingFrom200Reaches2200And12200)
{
    // The argument is the number of changes already made, so it starts at 0. Twenty steps of 100
    // lead from 200 to 2200, reached after change 19, and twenty steps of 500 add 10000 to give
    // 12200.
    qint32 value = 200;
    for (int change = 0; change < 40; ++change) {
        value += JudgeTimeStep(change);
        if (change == 19) {
            EXPECT_EQ(value, 2200);
        }
    }
    EXPECT_EQ(value, 12200);
}

// The state holds what the controls currently show, and the expected value is compared as a whole.
struct EnablingCase
{
    const char *name;
    qint16 model;
    OptionsControlState state;
    OptionsEnabling expected;
};

class EnablingTest : public ::testing::TestWithParam<EnablingCase>
{
};

// The A type enables the circuit, and the two time settings follow their check boxes; the receive
// part stays off even if its state is set. The F type does the reverse. There the caller list
// needs receiving switched on and number authentication selected. Adding then works with 5 entries
// but not with 6, and removing needs a selected entry.
TEST_P(EnablingTest, followsVariantAndControls)
{
    EXPECT_EQ(ComputeOptionsEnabling(GetParam().model, GetParam().state), GetParam().expected);
}

// Fields: regularMail, blackOut, receiveChecked, numberAuthSelected, listCount, entrySelected /
// circuit, regularTime, blackOutTimes, receiveGroup, receiveOptions, recList, add, remove.
INSTANTIATE_TEST_SUITE_P(
    States, EnablingTest,
    ::testing::Values(
        EnablingCase{"aTypeLineTypeOnlyNoIncomingCalls", model::AType, {false, false, true, true, 2, true},
                     {true, false, false, false, false, false, false, false}},
        EnablingCase{"aTypePeriodicAndPowerFailure", model::AType, {true, true, false, false, 0, false},
                     {true, true, true, false, false, false, false, false}},
        EnablingCase{"fTypeReceiveOff", model::FType, {false, false, false, true, 2, true},
                     {false, false, false, true, false, false, false, false}},
        EnablingCase{"fTypeEveryCaller", model::FType, {false, false, true, false, 2, true},
                     {false, false, false, true, true, false, false, false}},
        EnablingCase{"fTypeRegisteredRoomLeft", model::FType, {false, false, true, true, 5, false},
                     {false, false, false, true, true, true, true, false}},
        EnablingCase{"fTypeRegisteredFull", model::FType, {false, false, true, true, 6, false},
                     {false, false, false, true, true, true, false, false}},
        EnablingCase{"fTypeRegisteredSelected", model::FType, {false, false, true, true, 6, true},
                     {false, false, false, true, true, true, false, true}},
        EnablingCase{"unknownModelIsTreatedAsF", 0, {false, false, true, true, 0, false},
                     {false, false, false, true, true, true, true, false}}),
    named::CaseName());

} // namespace
