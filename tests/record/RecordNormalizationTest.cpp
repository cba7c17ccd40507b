/*
 * Tests that normalizing a record replaces values the options cannot show and leaves the rest as
 * stored. The expected record is made from a copy of the stored one with the intended changes
 * applied, and whole records are compared, so that a change to a field the test does not mention
 * can show up too.
 */
#include "CharKinds.h"
#include "DeviceSettings.h"
#include "NamedCase.h"
#include "OptsFixture.h"
#include "RecordNormalization.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

struct OptionsCase
{
    const char *name;
    // Applied to a record with default settings before it is normalized.
    std::function<void(DeviceSettings &)> stored;
    std::function<void(DeviceSettings &)> shown; // applied to the stored record: what it becomes
};

class OptionsAsShownTest : public ::testing::TestWithParam<OptionsCase>
{
protected:
    TestFolder folder;
};

TEST_P(OptionsAsShownTest, valuesOutsideTheChoicesBecomeTheChoiceShown)
{
    DeviceSettings record;
    SetDefaultSettings(record);
    GetParam().stored(record);
    // The copy belongs between these two steps: taken earlier it would lack the case's stored
    // values, and taken after normalizing it would compare the result with itself.
    DeviceSettings expected = record;
    GetParam().shown(expected);

    NormalizeOptionsAsShown(record);
    EXPECT_EQ(record, expected);
}

// For values that are already among the choices: the record must come out exactly as stored.
const auto nothing = [](DeviceSettings &) {};

// Black-out times of 0 and 30000 are no choices and become 600000, while 10000 and 60000 stay. A
// circuit outside the choices, whether -1 or 5, becomes 2, but 0 is a choice of its own. If both
// receive flags are set, number authentication wins.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsAsShownTest,
    ::testing::Values(
        OptionsCase{"blackOut30000", [](auto &r) { r.lngBlackOutTime = 30000; },
                    [](auto &r) { r.lngBlackOutTime = 600000; }},
        OptionsCase{"blackOutZero", [](auto &r) { r.lngBlackOutTime = 0; },
                    [](auto &r) { r.lngBlackOutTime = 600000; }},
        OptionsCase{"blackOutChoicesStay", [](auto &r) { r.lngBlackOutTime = 60000; }, nothing},
        OptionsCase{"blackOut10000Stays", [](auto &r) { r.lngBlackOutTime = 10000; }, nothing},
        OptionsCase{"circuit5", [](auto &r) { r.intCircuit = 5; }, [](auto &r) { r.intCircuit = 2; }},
        OptionsCase{"circuitNegative", [](auto &r) { r.intCircuit = -1; },
                    [](auto &r) { r.intCircuit = 2; }},
        OptionsCase{"circuitAutomaticStays", [](auto &r) { r.intCircuit = 0; }, nothing},
        OptionsCase{"contactTypeNonZeroIsB", [](auto &r) { r.intInputType(3) = 7; },
                    [](auto &r) { r.intInputType(3) = 1; }},
        OptionsCase{"bothReceiveFlagsKeepNumberAuth",
                    [](auto &r) { r.blnNumberAuth = r.blnReceiveOneMinute = true; },
                    [](auto &r) { r.blnReceiveOneMinute = false; }},
        OptionsCase{"oneMinuteStays", [](auto &r) { r.blnReceiveOneMinute = true; }, nothing},
        OptionsCase{"typedValuesAndNumbersStayAsStored",
                    [](auto &r) {
                        // These values are not bound to a list of choices, so normalizing must
                        // neither limit them nor move the numbers out of slots 1 and 3.
                        r.lngCT(2) = 50;
                        r.lngCT(4) = 900000;
                        r.intRegularTime = 500;
                        r.strRecNumber(1) = QStringLiteral("0311112222");
                        r.strRecNumber(3) = QStringLiteral("0322223333");
                        r.intRedial = 3;
                    },
                    nothing}),
    named::CaseName());

TEST(RecordAsShownTest, appliesOptionsAndMessagesAndNothingElse)
{
    TestFolder folder;
    // Must come before CharKindTable::loadDefault() below, which reads this file.
    WriteDefaultCfg(folder, CharKindLines());
    DeviceSettings record;
    SetDefaultSettings(record);
    record.lngBlackOutTime = 30000;
    record.intCircuit = 5;
    record.intMojiLimit = 1; // forbids the identification code, but kind 3 allows it
    record.strMessage(4) = QStringLiteral("ﾃｽﾄ  ");
    // The number with its hyphen and the type below are not repeated among the expected changes:
    // telephone entries have to pass through untouched.
    record.strTelNum(2) = QStringLiteral("03-1234");
    record.intTelType(2) = 3;

    DeviceSettings expected = record;
    expected.lngBlackOutTime = 600000;
    expected.intCircuit = 2;
    // These values are those of kind 3 in CharKindLines(): 40 and 40 characters, フリ3=True and
    // 区点3=True. 拡張3=False and 識別3=True need no line here because they agree with the defaults
    // already in the record.
    expected.intMojiLimit = 3;
    expected.intMaxWideChars = 40;
    expected.intMaxNarrowChars = 40;
    expected.blnFreeMessage = true;
    expected.blnKutenCode = true;
    expected.strMessage(4) = QStringLiteral("ﾃｽﾄ");

    NormalizeRecordAsShown(record, CharKindTable::loadDefault());
    EXPECT_EQ(record, expected);
}

} // namespace
