/*
 * Pins down what ValidateSettings reports for a device record: the problem lines, their order and
 * where the cursor goes. TablesFixture writes a DEFAULT.CFG into a test folder and loads the code
 * tables from it, and the tests built on it pass those tables in with a prepared record. The large
 * table starts from a record whose texts pass and spoils a few fields per case; a second table
 * holds two typed numbers to their ranges. The remaining tests cover the default record with the
 * installed data files, the framed report text, and CountChars, whose counting rule also shows in
 * the length cases.
 */
#include "CharKinds.h"
#include "CodeTables.h"
#include "DeviceSettings.h"
#include "NamedCase.h"
#include "OptsFixture.h"
#include "ProgramFolder.h"
#include "RecordNormalization.h"
#include "ReferenceLists.h"
#include "Validation.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// A record whose text parts pass: half-width letters are in the free-message table, kuten
// characters are allowed, and every text fits.
DeviceSettings textReadyRecord()
{
    DeviceSettings r;
    SetDefaultSettings(r);
    r.blnFreeMessage = true;
    r.blnKutenCode = true;
    // With equal maxima a full-width character counts once. The case that needs it to count twice
    // lowers intMaxWideChars itself.
    r.intMaxWideChars = 20;
    r.intMaxNarrowChars = 20;
    r.strSikibetu = QStringLiteral("ABC");
    // "ABC", one parenthesis and "ALARM" count 3 + 1 + 5 = 9 of 20, so a case that spoils one
    // message gets lines for that message alone.
    for (QString &m : r.strMessage)
        m = QStringLiteral("ALARM");
    return r;
}

// A case is a change to the passing record plus the full result expected from it. Cases that leave
// out the last two fields thereby demand that the cursor is not placed, even when lines are
// reported.
struct ValidationCase
{
    const char *name;
    std::function<void(DeviceSettings &)> setup;
    // Passed to ValidateSettings as the numbers that may not be registered.
    QStringList ngNumbers;
    QStringList lines;
    FocusTarget focus = FocusTarget::None;
    int focusDestination = 0;
};

class TablesFixture : public ::testing::Test
{
protected:
    // The tables are loaded afresh for each test. A failed load is a fatal failure here, so
    // googletest skips the test body instead of validating against empty tables.
    void SetUp() override
    {
        WriteDefaultCfg(folder, FreeCodeLines());
        ASSERT_TRUE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("DEFAULT.CFG")), tables));
    }

    TestFolder folder;
    CodeTables tables;
};

class ValidationTest : public TablesFixture, public ::testing::WithParamInterface<ValidationCase>
{
};

TEST_P(ValidationTest, reportsEveryProblemInOrderAndPlacesTheCursor)
{
    DeviceSettings record = textReadyRecord();
    GetParam().setup(record);
    // Copied after the setup, so the last comparison proves that validation only reads the record
    // and corrects nothing in it.
    const DeviceSettings before = record;

    const ValidationResult result = ValidateSettings(record, GetParam().ngNumbers, tables);
    EXPECT_EQ(result.lines, GetParam().lines);
    EXPECT_EQ(result.focus, GetParam().focus);
    EXPECT_EQ(result.focusDestination, GetParam().focusDestination);
    EXPECT_EQ(record, before);
}

// Makes destination i a voice call. The procedure is filled in as well, so that the number is the
// only thing a case can get wrong.
void voice(DeviceSettings &r, int i, const QString &number)
{
    r.intTelType(i) = teltype::Voice;
    r.strTelNum(i) = number;
    r.strCenter(i) = QStringLiteral("D9");
}

// Makes destination i a text destination. One of these is enough to switch on the checks of the
// identification and the messages, which is why the text cases below start with it.
void text(DeviceSettings &r, int i, const QString &number, const QString &procedure)
{
    r.intTelType(i) = teltype::ToneModem;
    r.strTelNum(i) = number;
    r.strCenter(i) = procedure;
}

// A number that passes the length, character and list checks, for cases about something else.
const QString kNumber = QStringLiteral("0312345678");

// Lines come out by destination number, and within one destination the number's line precedes the
// procedure's. Among the texts the identification comes first, then the messages by index. The
// cursor goes to the first line that has a place for it.
INSTANTIATE_TEST_SUITE_P(
    Records, ValidationTest,
    ::testing::Values(
        ValidationCase{"unsetDestinationsAndNoTextDestinationPass",
                       [](DeviceSettings &r) {
                           // Four things that would be reported elsewhere: a listed number with
                           // hyphens, 30 digits, an unwritable identification and an overlong
                           // message. The destination types stay as the defaults leave them, so
                           // none of it is checked.
                           r.strTelNum(1) = QStringLiteral("03-1234");
                           r.strTelNum(2) = QString(30, u'1');
                           r.strSikibetu = QStringLiteral("☃");
                           r.strMessage(1) = QString(80, u'A');
                       },
                       {QStringLiteral("03-1234")}, {}},
        ValidationCase{"emptyNumberThenTooLongNumber",
                       [](DeviceSettings &r) {
                           // An empty number is an error once the destination has a type. The 25
                           // digits of destination 5 are one over the limit, and the cursor stays
                           // with destination 2 because its line came first.
                           voice(r, 2, QString());
                           r.intTelType(5) = teltype::RingHangUp;
                           r.strTelNum(5) = QString(25, u'9');
                       },
                       {},
                       {QStringLiteral("通報先2：電話番号を入力してください。"),
                        QStringLiteral("通報先5：電話番号は24桁まで設定できます。")},
                       FocusTarget::TelNumber, 2},
        ValidationCase{"twentyFourCharactersPass",
                       [](DeviceSettings &r) { voice(r, 1, QStringLiteral("0,,#*1234567890123456789")); },
                       {}, {}},
        ValidationCase{"listedShortNumberOnlyWhenEqual",
                       [](DeviceSettings &r) {
                           // A short entry such as "110" is compared with the whole number.
                           // "0,,110" and "0110" merely end in it and pass; commas are characters
                           // the device accepts.
                           voice(r, 1, QStringLiteral("0,,110"));
                           voice(r, 2, QStringLiteral("0110"));
                           voice(r, 3, QStringLiteral("110"));
                       },
                       {QStringLiteral("110"), QStringLiteral("119")},
                       {QStringLiteral("通報先3：この電話番号は登録できません。")}, FocusTarget::TelNumber, 3},
        ValidationCase{"listedEightDigitsMatchTheEndOfALongerNumber",
                       [](DeviceSettings &r) {
                           // An entry of eight digits is compared with the end of the number:
                           // 03|12345678 matches, while the number ending in 9 does not.
                           voice(r, 4, QStringLiteral("0312345678"));
                           voice(r, 6, QStringLiteral("0312345679"));
                       },
                       {QStringLiteral("12345678")},
                       {QStringLiteral("通報先4：この電話番号は登録できません。")}, FocusTarget::TelNumber, 4},
        ValidationCase{"charactersTheDeviceCannotDial",
                       [](DeviceSettings &r) {
                           // Hyphen, blank, full-width digits and a letter are each refused, and
                           // the plain digits of destination 5 show that the check does not spill
                           // over to the next destination.
                           voice(r, 1, QStringLiteral("03-1234-5678"));
                           voice(r, 2, QStringLiteral("03 1234 5678"));
                           voice(r, 3, QStringLiteral("０３１２３４５６７８"));
                           voice(r, 4, QStringLiteral("03D1234"));
                           voice(r, 5, QStringLiteral("0312345678"));
                       },
                       {},
                       {QStringLiteral("通報先1：電話番号に使用できない文字があります。"),
                        QStringLiteral("通報先2：電話番号に使用できない文字があります。"),
                        QStringLiteral("通報先3：電話番号に使用できない文字があります。"),
                        QStringLiteral("通報先4：電話番号に使用できない文字があります。")},
                       FocusTarget::TelNumber, 1},
        ValidationCase{"oneLinePerNumberLengthFirst",
                       [](DeviceSettings &r) {
                           // 25 characters with the hyphens, so both length and characters are
                           // wrong, yet only the length is reported.
                           voice(r, 1, QStringLiteral("0120-1234-5678-9012-34567"));
                           // This number is on the list and also holds a hyphen. The character
                           // line wins, which fixes the order as length, characters, list,
                           // stopping at the first hit.
                           voice(r, 2, QStringLiteral("-110"));
                       },
                       {QStringLiteral("-110")},
                       {QStringLiteral("通報先1：電話番号は24桁まで設定できます。"),
                        QStringLiteral("通報先2：電話番号に使用できない文字があります。")},
                       FocusTarget::TelNumber, 1},
        ValidationCase{"textDestinationWithoutProcedureFocusesItsType",
                       [](DeviceSettings &r) {
                           // A missing procedure sends the cursor to the type field of the
                           // destination, not to its number.
                           text(r, 1, kNumber, QString());
                           voice(r, 2, QString());
                       },
                       {},
                       {QStringLiteral("通報先1：携帯メールセンターを設定してください。"),
                        QStringLiteral("通報先2：電話番号を入力してください。")},
                       FocusTarget::TelType, 1},
        ValidationCase{"numberLineBeforeProcedureLineOfTheSameDestination",
                       [](DeviceSettings &r) { text(r, 3, QString(), QString()); },
                       {},
                       {QStringLiteral("通報先3：電話番号を入力してください。"),
                        QStringLiteral("通報先3：携帯メールセンターを設定してください。")},
                       FocusTarget::TelNumber, 3},
        ValidationCase{"unwritableCharactersLeaveTheCursor",
                       [](DeviceSettings &r) {
                           // Neither faulty text moves the cursor. The "①" is what spoils message
                           // 3, since "ア" alone can be written with kuten codes allowed, as the
                           // length cases show; message 12 is full-width and passes.
                           text(r, 2, kNumber, QStringLiteral("D8"));
                           r.strSikibetu = QStringLiteral("AB!");
                           r.strMessage(3) = QStringLiteral("ア①");
                           r.strMessage(12) = QStringLiteral("定期");
                       },
                       {},
                       {QStringLiteral("識別コード：使用できない文字があります。"),
                        QStringLiteral("入力２ ON：使用できない文字があります。")}},
        ValidationCase{"withoutKutenFullWidthCannotBeWritten",
                       [](DeviceSettings &r) {
                           text(r, 2, kNumber, QStringLiteral("D8"));
                           // Without kuten codes the free-message table alone decides, and the
                           // full-width message 10 has no code there. The other messages are
                           // half-width and still pass.
                           r.blnKutenCode = false;
                           r.strMessage(10) = QStringLiteral("停電");
                       },
                       {}, {QStringLiteral("停電：使用できない文字があります。")}},
        ValidationCase{"identificationAndParenthesisCountTowardsEveryMessage",
                       [](DeviceSettings &r) {
                           text(r, 6, kNumber, QStringLiteral("D8"));
                           // The identification and one parenthesis take 3 + 1 places, so 16
                           // letters reach exactly 20 and pass, while the 17 of messages 2 and 9
                           // make 21.
                           for (QString &m : r.strMessage)
                               m = QString(16, u'A');
                           r.strMessage(2) = QString(17, u'A');
                           r.strMessage(9) = QString(17, u'B');
                       },
                       {},
                       {QStringLiteral("入力１ OFF：文字数が設定数を超えています。"),
                        QStringLiteral("全解除：文字数が設定数を超えています。")}},
        ValidationCase{"emptyIdentificationAddsNoParenthesis",
                       [](DeviceSettings &r) {
                           text(r, 6, kNumber, QStringLiteral("D8"));
                           // With no identification the parenthesis goes too, which leaves the
                           // full 20 places to the message: 20 letters pass and 21 do not.
                           r.strSikibetu.clear();
                           r.strMessage(1) = QString(20, u'A');
                           r.strMessage(11) = QString(21, u'A');
                       },
                       {}, {QStringLiteral("復電：文字数が設定数を超えています。")}},
        ValidationCase{"fullWidthCountsTwiceWhenTheMaximaDiffer",
                       [](DeviceSettings &r) {
                           text(r, 1, kNumber, QStringLiteral("D8"));
                           // The maxima are now 10 and 20, so each "ア" counts two: ten of them
                           // make 20 and fit, and the extra "A" in message 7 makes 21.
                           r.intMaxWideChars = 10;
                           r.strSikibetu.clear();
                           r.strMessage(1) = QString(10, u'ア');
                           r.strMessage(7) = QString(10, u'ア') + QStringLiteral("A");
                       },
                       {}, {QStringLiteral("入力４ ON：文字数が設定数を超えています。")}},
        ValidationCase{"fullWidthCountsOnceWhenTheMaximaAreEqual",
                       [](DeviceSettings &r) {
                           // Both maxima are still 20 here, so each "ア" counts one; 20 fit and 21
                           // do not.
                           text(r, 1, kNumber, QStringLiteral("D8"));
                           r.strSikibetu.clear();
                           r.strMessage(7) = QString(20, u'ア');
                           r.strMessage(8) = QString(21, u'ア');
                       },
                       {}, {QStringLiteral("入力４ OFF：文字数が設定数を超えています。")}},
        ValidationCase{"unwritableAndTooLongAreBothReported",
                       [](DeviceSettings &r) {
                           text(r, 4, kNumber, QStringLiteral("D8"));
                           // "!" cannot be written and 4 + 30 = 34 exceeds 20. Unlike the
                           // telephone number, a message can give two lines, the unwritable
                           // characters first.
                           r.strMessage(5) = QString(30, u'!');
                       },
                       {},
                       {QStringLiteral("入力３ ON：使用できない文字があります。"),
                        QStringLiteral("入力３ ON：文字数が設定数を超えています。")}}),
    named::CaseName());

// Ties the shipped data files to the defaults: a default record given one text destination must
// validate without a line, so a change to either side that breaks the pair shows up here.
TEST(InstalledDataTest, defaultRecordWithATextDestinationCanBeSent)
{
    TestFolder folder;
    folder.installDataFiles();
    CodeTables installed;
    ASSERT_TRUE(LoadCodeTablesFrom(GetDefaultCfgPath(), installed));
    const CharKindTable kinds = CharKindTable::loadDefault();
    // The kind table must know this kind, since the normalization below works from the same table.
    EXPECT_TRUE(kinds.isDefined(kUsedCharKind));

    DeviceSettings record;
    SetDefaultSettings(record);
    text(record, 1, kNumber, QStringLiteral("D8"));
    // Runs before validation because the texts are checked in their normalized form; the
    // identification is half-width katakana afterwards.
    NormalizeRecordAsShown(record, kinds);
    EXPECT_EQ(record.strSikibetu, QStringLiteral("ﾃｽﾄ"));
    EXPECT_EQ(ValidateSettings(record, ReadNgNumbers(GetDefaultCfgPath()).texts(), installed).lines, QStringList());
}

TEST(ValidationReportTest, boxTextFramesTheLinesWithCrLf)
{
    // This local hides the helper text() for the rest of the test.
    const QString text = ValidationReportText(
        {QStringLiteral("通報先2：電話番号を入力してください。"), QStringLiteral("停電：使用できない文字があります。")});
    // The heading is followed by an empty line, each problem line ends in CrLf, one more CrLf
    // makes the empty line below them, and the closing sentence has no line end.
    EXPECT_EQ(text, QStringLiteral("以下の内容に誤りがあります\r\n\r\n"
                                   "通報先2：電話番号を入力してください。\r\n"
                                   "停電：使用できない文字があります。\r\n"
                                   "\r\n"
                                   "[OK]ボタンを選択して、設定内容を修正して下さい。"));
}

// The two maxima matter only through being equal or different; the count itself is not cut off at
// either.
struct CountCase
{
    qint16 wide;
    qint16 narrow;
    // Has to be zero-terminated, because QString::fromUtf16 is called without a length.
    const char16_t *text;
    int count;
};

class CountCharsTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CountCharsTest, countsAsTheMaximaSay)
{
    EXPECT_EQ(CountChars(QString::fromUtf16(GetParam().text), GetParam().wide, GetParam().narrow),
              GetParam().count);
}

// With 25 and 50 a full-width character counts two, so "A漢ｶ" gives 1 + 2 + 1 = 4. Half-width
// katakana count one under both settings.
INSTANTIATE_TEST_SUITE_P(Texts, CountCharsTest,
                         ::testing::Values(CountCase{25, 50, u"ｱｲｳ", 3}, CountCase{25, 50, u"アイウ", 6},
                                           CountCase{50, 50, u"ｱｲｳ", 3}, CountCase{50, 50, u"アイウ", 3},
                                           CountCase{25, 50, u"A漢ｶ", 4}, CountCase{25, 50, u"", 0}));

} // namespace

namespace {

// Each case spoils one or both numbers; the one not under test holds 24 hours or 700 ms, which
// pass.
struct TypedNumberCase
{
    const char *name;
    qint32 judgeTime;     // input 3's judge time
    qint16 regularHours;  // the periodic report's hours, which is on
    QStringList lines;
};

class TypedNumberRangeTest : public TablesFixture, public ::testing::WithParamInterface<TypedNumberCase>
{
};

// Also compared with the first expected line below to decide which focus to demand.
const QString kJudgeLine = QStringLiteral("入力３の判定時間：200～600000ﾐﾘ秒の範囲で入力してください。");
const QString kHoursLine = QStringLiteral("定期通報の時間：1～120時間の範囲で入力してください。");

// The boxes store what is typed (a text that is no number as 0); the check holds every value to
// the range its spinner gives, whether or not there is a text destination.
TEST_P(TypedNumberRangeTest, isHeldToTheRangeOfItsSpinner)
{
    const TypedNumberCase &c = GetParam();
    DeviceSettings record;
    SetDefaultSettings(record);
    record.lngCT(3) = c.judgeTime;
    // The hours are checked only while the report is on, so it has to be switched on here.
    record.blnRegularMail = true;
    record.intRegularTime = c.regularHours;

    const ValidationResult result = ValidateSettings(record, {}, tables);
    EXPECT_EQ(result.lines, c.lines);
    // The focus follows the first line. In the case "both" the judge time is reported first, so
    // the cursor goes to input 3 and not to the hours.
    if (c.lines.isEmpty()) {
        EXPECT_EQ(result.focus, FocusTarget::None);
    } else if (c.lines[0] == kJudgeLine) {
        EXPECT_EQ(result.focus, FocusTarget::JudgeTime);
        EXPECT_EQ(result.focusDestination, 3);
    } else {
        EXPECT_EQ(result.focus, FocusTarget::RegularTime);
    }
}

// Both ends of each range belong to it: 200 and 600000 pass while 199 and 600001 fail, and 1 and
// 120 hours pass while 0 and 121 fail.
INSTANTIATE_TEST_SUITE_P(
    Values, TypedNumberRangeTest,
    ::testing::Values(TypedNumberCase{"lettersOnly", 0, 24, {kJudgeLine}},
                      TypedNumberCase{"zero", 0, 24, {kJudgeLine}},
                      TypedNumberCase{"below", 150, 24, {kJudgeLine}},
                      TypedNumberCase{"justBelow", 199, 24, {kJudgeLine}},
                      TypedNumberCase{"lowest", 200, 24, {}},
                      TypedNumberCase{"highest", 600000, 24, {}},
                      TypedNumberCase{"justAbove", 600001, 24, {kJudgeLine}},
                      TypedNumberCase{"farAbove", 99999999, 24, {kJudgeLine}},
                      TypedNumberCase{"noHours", 700, 0, {kHoursLine}},
                      TypedNumberCase{"oneHour", 700, 1, {}},
                      TypedNumberCase{"mostHours", 700, 120, {}},
                      TypedNumberCase{"tooManyHours", 700, 121, {kHoursLine}},
                      TypedNumberCase{"both", 150, 121, {kJudgeLine, kHoursLine}}),
    named::CaseName());

// The same 0 hours that give a line in the case "noHours" pass here, because the report is off.
TEST_F(TablesFixture, hoursAreNotCheckedWhileThePeriodicReportIsOff)
{
    DeviceSettings record;
    SetDefaultSettings(record);
    record.blnRegularMail = false;
    record.intRegularTime = 0;
    EXPECT_TRUE(ValidateSettings(record, {}, tables).lines.isEmpty());
}

} // namespace
