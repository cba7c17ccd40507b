/*
 * Checks the device memory image in both directions: building it from a DeviceSettings record, and
 * reading it back. The builder tests pin down the layout, a fixed part of 168 bytes followed by
 * strings and the caller table, and the failure reports for values or images that do not fit. The
 * reader tests take a built image, often with a few bytes changed, and load it into a freshly
 * reset record. The round trips join both and compare the result with the written record less the
 * losses the format implies. The tests share the global G_Settings, the code tables and the error
 * hook, so the fixture sets up and clears what they need.
 */
#include "EepromImage.h"
#include "CodeTableFixture.h"
#include "DialString.h"
#include "Globals.h"
#include "MessageCode.h"
#include "NamedCase.h"
#include "ScriptedToolkit.h"
#include "SysLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace eeprom;

// Lets gtest show a record field by field when a comparison fails. It is declared before the tests
// that compare records; the body stands at the end.
void PrintTo(const DeviceSettings &s, std::ostream *os);

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

constexpr quint8 kUntouched = 0xAA;

// The caller's buffer, with guard bytes behind it that the builder must never reach.
struct GuardedBuffer
{
    // The 64 extra bytes lie outside the spans handed out by image() and view(), so a write beyond
    // the buffer lands in them and can be detected.
    std::array<quint8, kBufferSize + 64> bytes;

    GuardedBuffer() { bytes.fill(kUntouched); }
    EepromBuffer image() { return EepromBuffer(bytes.data(), kBufferSize); }
    EepromView view() const { return EepromView(bytes.data(), kBufferSize); }
    quint8 at(int index) const { return bytes[static_cast<size_t>(index)]; }
    // Words are stored low byte first: 174 is AE 00.
    int word(int index) const { return at(index) | (at(index + 1) << 8); }
    // Takes unsigned 16-bit values. 0x9000 is stored as 00 90, which lets a test plant offsets
    // that would be negative in a signed 16-bit variable.
    void setWord(int index, int value)
    {
        bytes[static_cast<size_t>(index)] = static_cast<quint8>(value & 0xFF);
        bytes[static_cast<size_t>(index + 1)] = static_cast<quint8>(value >> 8);
    }
    void put(int index, const QByteArray &data)
    {
        for (int i = 0; i < data.size(); ++i)
            bytes[static_cast<size_t>(index + i)] = static_cast<quint8>(data[i]);
    }
    // Looks through to the end of the guard bytes, not just to the end of the image.
    bool untouchedFrom(int index) const
    {
        return std::all_of(bytes.begin() + index, bytes.end(), [](quint8 b) { return b == kUntouched; });
    }
};

// A record with no strings at all: the smallest image.
DeviceSettings emptyRecord()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    // Clears the strings the defaults may bring along. Procedure strings and caller numbers need
    // no clearing, as the 170-byte image of this record shows.
    s.strSikibetu.clear();
    for (QString &m : s.strMessage)
        m.clear();
    return s;
}

class EepromImage : public ::testing::Test
{
protected:
    EepromImage() { G_CodeTables = LoadSampleTables(folder); }
    // The hooks set by the tests capture a local counter by reference. Clearing the hook here
    // keeps a later test from calling into a variable that no longer exists.
    ~EepromImage() override { SetImageErrorHook({}); }

    // Holds the sample code tables and also receives SYSTEM.LOG, which the failure tests read
    // back.
    TestFolder folder;
    // Members are constructed before the constructor body runs, so the guard is in place when
    // G_CodeTables is replaced.
    GlobalCodeTablesGuard guard;
    GuardedBuffer buffer;
};

TEST_F(EepromImage, procedureStringsOnlyExample)
{
    DeviceSettings s = emptyRecord();
    s.strCenter(1) = QStringLiteral("D9");
    s.strCenter(2) = QStringLiteral("D9");

    // 168 bytes of fixed part, two strings of 2 bytes each and the 2-byte end of the caller table
    // make 174. Equal strings are not shared: each gets its own copy and offset.
    ASSERT_EQ(BuildEepromImage(s, buffer.image()), 174);
    EXPECT_EQ(buffer.word(kLengthAt), 174);
    EXPECT_EQ(buffer.word(kCenterAt), 168);
    EXPECT_EQ(buffer.word(kCenterAt + 2), 170);
    EXPECT_EQ(buffer.at(168), 0xD9);
    EXPECT_EQ(buffer.at(169), 0xFF);
    EXPECT_EQ(buffer.at(170), 0xD9);
    EXPECT_EQ(buffer.at(171), 0xFF);
    EXPECT_EQ(buffer.word(kRecTableAt), 172);
    // A zero word ends the caller table. With no caller numbers it is the whole table.
    EXPECT_EQ(buffer.word(172), 0);
    for (int i = 0; i < kLengthAt; ++i)
        EXPECT_EQ(buffer.at(i), 0) << i;
    // An offset of 0 means that there is no string. These places cover the identification code,
    // the first and last message, and procedure strings 3 and 6.
    for (const int unset : {kSikibetuAt, kMessageAt, kMessageAt + 22, kCenterAt + 4, kCenterAt + 10})
        EXPECT_EQ(buffer.word(unset), 0) << unset;
    EXPECT_TRUE(buffer.untouchedFrom(174));
}

TEST_F(EepromImage, emptyRecordHoldsOnlyTheTableTerminator)
{
    ASSERT_EQ(BuildEepromImage(emptyRecord(), buffer.image()), 170);
    EXPECT_EQ(buffer.word(kRecTableAt), 168);
    EXPECT_EQ(buffer.word(168), 0);
}

TEST_F(EepromImage, stringsAndCallerRecordsFollowEachOtherWithoutGaps)
{
    DeviceSettings s = emptyRecord();
    s.strSikibetu = QStringLiteral("ｱ");
    s.blnFreeMessage = true;
    s.blnKutenCode = false;
    s.strMessage(2) = QStringLiteral("ｲ€"); // the unwritable character is dropped
    s.strMessage(3) = QStringLiteral("€");  // nothing writable: one 0xFF, offset still stored
    s.strRecNumber(1) = QStringLiteral("0312345678");
    s.strRecNumber(2) = QStringLiteral("09012345678");

    // In order: the identification code (5), message 2 (4), message 3 (1), the caller table with
    // two offsets and its end (6), and two caller records of 13 bytes each, 210 in total.
    ASSERT_EQ(BuildEepromImage(s, buffer.image()), 168 + 5 + 4 + 1 + 6 + 13 + 13);
    const auto bytesAt = [&](int index, int count) {
        return QByteArray(reinterpret_cast<const char *>(&buffer.bytes[static_cast<size_t>(index)]), count)
            .toHex();
    };
    EXPECT_EQ(buffer.word(kSikibetuAt), 168);
    // "*2*21116": ｱ and the closing ")" of the free-message set.
    EXPECT_EQ(bytesAt(168, 5), "a2a21116ff");
    // Message 1 is empty and gets offset 0, unlike message 3, which has text that cannot be
    // written and so does get a place.
    EXPECT_EQ(buffer.word(kMessageAt), 0);
    EXPECT_EQ(buffer.word(kMessageAt + 2), 173);
    // After the prefix *2*2 the code 12 stands for ｲ. No closing parenthesis follows, as that is
    // added to the identification code alone.
    EXPECT_EQ(bytesAt(173, 4), "a2a212ff");
    EXPECT_EQ(buffer.word(kMessageAt + 4), 177);
    EXPECT_EQ(buffer.at(177), 0xFF);
    EXPECT_EQ(buffer.word(kRecTableAt), 178);
    // The table holds offsets, not numbers. The first record starts right after the table, at 178
    // + 6 = 184, and the second 13 bytes later.
    EXPECT_EQ(buffer.word(178), 184);
    EXPECT_EQ(buffer.word(180), 197);
    EXPECT_EQ(buffer.word(182), 0);
    // Caller records have a fixed size: ten digits take 5 bytes and the other 8 are 0xFF. With
    // eleven digits, as in the next record, the padding starts in a low nibble.
    EXPECT_EQ(bytesAt(184, 13), "0312345678ffffffffffffffff");
    EXPECT_EQ(bytesAt(197, 13), "09012345678fffffffffffffff");
}

TEST_F(EepromImage, judgeTimesAreStoredInTensOfMilliseconds)
{
    DeviceSettings s = emptyRecord();
    // The remainder is cut off: 705 / 10 is 70, or 0x46. The next value, 655359, gives 65535, the
    // largest that fits in a word. The blackout time 600000 becomes 60000, or 0xEA60, stored low
    // byte first.
    s.lngCT(1) = 705;
    s.lngCT(4) = 655359;
    s.lngBlackOutTime = 600000;
    ASSERT_GT(BuildEepromImage(s, buffer.image()), 0);
    EXPECT_EQ(buffer.at(kJudgeTimeAt), 0x46);
    EXPECT_EQ(buffer.at(kJudgeTimeAt + 1), 0x00);
    EXPECT_EQ(buffer.word(kJudgeTimeAt + 2), 70);
    EXPECT_EQ(buffer.word(kJudgeTimeAt + 6), 0xFFFF);
    EXPECT_EQ(buffer.at(kBlackOutTimeAt), 0x60);
    EXPECT_EQ(buffer.at(kBlackOutTimeAt + 1), 0xEA);
}

struct FixedFieldCase
{
    const char *name;
    std::function<void(DeviceSettings &)> change;
    int index;
    // A case may expect the value the byte already had. Circuit 1 gives 0x00, the same as in the
    // unchanged record.
    int value; // the byte at index after the change
};

// EepromImage is already a gtest fixture, so just the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FixedPart : public EepromImage, public ::testing::WithParamInterface<FixedFieldCase>
{
};

// Each field lands in its own place, and nowhere else.
TEST_P(FixedPart, fieldChangesOnlyItsByte)
{
    const DeviceSettings base = emptyRecord();
    // Image of the unchanged record, used as the reference for the bytes that must stay the same.
    GuardedBuffer before;
    ASSERT_GT(BuildEepromImage(base, before.image()), 0);
    DeviceSettings changed = base;
    GetParam().change(changed);
    ASSERT_GT(BuildEepromImage(changed, buffer.image()), 0);

    EXPECT_EQ(buffer.at(GetParam().index), GetParam().value);
    // The comparison covers the fixed part alone, because none of the cases alters a string in the
    // data area.
    for (int i = 0; i < kDataAreaAt; ++i) {
        if (i != GetParam().index) {
            EXPECT_EQ(buffer.at(i), before.at(i)) << "index " << i;
        }
    }
}

// Telephone types share bytes in pairs, the odd number in the low nibble: type 2 = 15 gives 0xF0,
// and type 6 = 2 gives 0x20 in the third byte. Input types and must-call flags take one bit per
// number, so number 3 is 0x04 and number 6 is 0x20; an input type sets its bit when it is 1, not
// when it is 2. Judge time 2 uses 2559, which gives 255, so that the high byte stays 0 and just
// one byte changes.
INSTANTIATE_TEST_SUITE_P(
    Fields, FixedPart,
    ::testing::Values(
        FixedFieldCase{"circuitAutomatic", [](DeviceSettings &s) { s.intCircuit = 0; }, kBits1At, 0x01},
        FixedFieldCase{"circuitPulse", [](DeviceSettings &s) { s.intCircuit = 2; }, kBits1At, 0x10},
        FixedFieldCase{"circuitTone", [](DeviceSettings &s) { s.intCircuit = 1; }, kBits1At, 0x00},
        FixedFieldCase{"allOffCall", [](DeviceSettings &s) { s.blnAllOffCall = true; }, kBits1At, 0x02},
        FixedFieldCase{"blackOut", [](DeviceSettings &s) { s.blnBlackOut = true; }, kBits1At, 0x04},
        FixedFieldCase{"eachOffCall", [](DeviceSettings &s) { s.blnEachOffCall = true; }, kBits1At, 0x08},
        FixedFieldCase{"receive", [](DeviceSettings &s) { s.blnReceive = true; }, kBits1At, 0x20},
        FixedFieldCase{"wakeUpTime", [](DeviceSettings &s) { s.blnWakeUpTime = true; }, kBits1At, 0x40},
        FixedFieldCase{"regularMail", [](DeviceSettings &s) { s.blnRegularMail = true; }, kBits1At, 0x80},
        FixedFieldCase{"numberAuth", [](DeviceSettings &s) { s.blnNumberAuth = true; }, kBits2At, 0x01},
        FixedFieldCase{"oneMinute", [](DeviceSettings &s) { s.blnReceiveOneMinute = true; }, kBits2At, 0x02},
        FixedFieldCase{"telType1", [](DeviceSettings &s) { s.intTelType(1) = 3; }, kTelTypeAt, 0x03},
        FixedFieldCase{"telType2", [](DeviceSettings &s) { s.intTelType(2) = 15; }, kTelTypeAt, 0xF0},
        FixedFieldCase{"telType3", [](DeviceSettings &s) { s.intTelType(3) = 1; }, kTelTypeAt + 1, 0x01},
        FixedFieldCase{"telType6", [](DeviceSettings &s) { s.intTelType(6) = 2; }, kTelTypeAt + 2, 0x20},
        FixedFieldCase{"inputType3", [](DeviceSettings &s) { s.intInputType(3) = 1; }, kInputTypeAt, 0x04},
        FixedFieldCase{"inputTypeOther", [](DeviceSettings &s) { s.intInputType(1) = 2; }, kInputTypeAt,
                       0x00},
        FixedFieldCase{"mustCall6", [](DeviceSettings &s) { s.blnMustCall(6) = true; }, kMustCallAt, 0x20},
        FixedFieldCase{"telNum2", [](DeviceSettings &s) { s.strTelNum(2) = QStringLiteral("0*"); },
                       kTelNumAt + 12, 0x0A},
        FixedFieldCase{"charWait", [](DeviceSettings &s) { s.intCharWait = 255; }, kCharWaitAt, 0xFF},
        FixedFieldCase{"abortTimer", [](DeviceSettings &s) { s.intAbortTimer = 0; }, kAbortTimerAt, 0x00},
        FixedFieldCase{"callTimer", [](DeviceSettings &s) { s.intCallTimer = 7; }, kCallTimerAt, 0x07},
        FixedFieldCase{"judgeTime2", [](DeviceSettings &s) { s.lngCT(2) = 2559; }, kJudgeTimeAt + 2, 0xFF},
        FixedFieldCase{"redial", [](DeviceSettings &s) { s.intRedial = 3; }, kRedialAt, 0x03},
        FixedFieldCase{"regularTime", [](DeviceSettings &s) { s.intRegularTime = 120; }, kRegularTimeAt,
                       120}),
    named::CaseName());

TEST_F(EepromImage, telephoneNumberKeepsItsFirstTwentyFourSymbols)
{
    DeviceSettings s = emptyRecord();
    s.strTelNum(1) = QStringLiteral("123456789012345678901234");
    s.strTelNum(2) = QStringLiteral("12345678901234567890123456");
    ASSERT_GT(BuildEepromImage(s, buffer.image()), 0);
    // 24 symbols fill the 12 bytes of a field with no end nibble. The second number has 26
    // symbols, and its last two are dropped.
    for (const int field : {kTelNumAt, kTelNumAt + kTelNumBytes}) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&buffer.bytes[field]), kTelNumBytes).toHex(),
                  "123456789012345678901234");
    }
    // The third number is empty, so its first byte is 0xFF. Anything else would mean that the
    // overlong second number ran into it.
    EXPECT_EQ(buffer.at(kTelNumAt + 2 * kTelNumBytes), 0xFF);
}

struct RangeCase
{
    const char *name;
    std::function<void(DeviceSettings &)> change;
    const char16_t *field; // the name the report uses
};

class RangeFailure : public EepromImage, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(RangeFailure, valueThatDoesNotFitFailsTheBuildWithAReport)
{
    ScriptedToolkit toolkit;
    int hookCalls = 0;
    SetImageErrorHook([&] { ++hookCalls; });
    // MakeOutsideEEPROMData takes no record but works on the global G_Settings, so the bad value
    // has to be put there.
    G_Settings = emptyRecord();
    GetParam().change(G_Settings);

    EXPECT_EQ(MakeOutsideEEPROMData(buffer.image()), kBuildFailed);
    // One failure gives one hook call, one message box and one log entry, not a report for each
    // stage it passes through.
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(toolkit.boxes().size(), 1);
    EXPECT_EQ(toolkit.boxes()[0].title, QStringLiteral("CV7F設定"));
    EXPECT_TRUE(toolkit.boxes()[0].text.contains(QString::fromUtf16(GetParam().field)))
        << toolkit.boxes()[0].text.toStdString();
    const QByteArray log = folder.readBytes(QStringLiteral("SYSTEM.LOG"));
    EXPECT_TRUE(log.contains("mdlCV7FileIO.MakeOutsideEEPROMData(0)")) << log.toStdString();
    // Only the guard bytes are checked, since a failed build may leave part of an image in the
    // buffer.
    EXPECT_TRUE(buffer.untouchedFrom(kBufferSize));
}

// Single-byte fields accept 0 to 255 and telephone types 0 to 15, as two of them share a byte. A
// time must fit in 16 bits after the division by ten: 655359 still gives 65535, while 655360 gives
// 65536 and fails. Negative values are refused as well, not wrapped around. The numbered names
// show that the report tells which entry is wrong.
INSTANTIATE_TEST_SUITE_P(
    Fields, RangeFailure,
    ::testing::Values(
        RangeCase{"regularTime300", [](DeviceSettings &s) { s.intRegularTime = 300; }, u"定期通報時間"},
        RangeCase{"regularTimeNegative", [](DeviceSettings &s) { s.intRegularTime = -1; }, u"定期通報時間"},
        RangeCase{"redial256", [](DeviceSettings &s) { s.intRedial = 256; }, u"リダイヤル数"},
        RangeCase{"charWaitNegative", [](DeviceSettings &s) { s.intCharWait = -5; }, u"文字送信待ち時間"},
        RangeCase{"abortTimer1000", [](DeviceSettings &s) { s.intAbortTimer = 1000; }, u"アボートタイマー"},
        RangeCase{"callTimer256", [](DeviceSettings &s) { s.intCallTimer = 256; }, u"呼出タイマー"},
        RangeCase{"telType16", [](DeviceSettings &s) { s.intTelType(4) = 16; }, u"通報先4の通報種別"},
        RangeCase{"telTypeNegative", [](DeviceSettings &s) { s.intTelType(1) = -1; }, u"通報先1の通報種別"},
        RangeCase{"judgeTimeTooLong", [](DeviceSettings &s) { s.lngCT(2) = 655360; }, u"チャタリング時間2"},
        RangeCase{"judgeTimeNegative", [](DeviceSettings &s) { s.lngCT(4) = -10; }, u"チャタリング時間4"},
        RangeCase{"blackOutTooLong", [](DeviceSettings &s) { s.lngBlackOutTime = 700000; }, u"停電判定時間"}),
    named::CaseName());

// 168 bytes of fixed part, the table terminator, and one procedure string of the given size.
DeviceSettings recordOfLength(int length)
{
    DeviceSettings s = emptyRecord();
    const int stringBytes = length - 170;
    // A string of n bytes holds 2 * (n - 1) digits, since an even count adds a whole end byte. For
    // a length of 4096 the string takes 3926 bytes, which is 7850 digits.
    s.strCenter(1) = QString(2 * (stringBytes - 1), u'1');
    return s;
}

TEST_F(EepromImage, imageMayFillTheDeviceMemoryExactly)
{
    ASSERT_EQ(BuildEepromImage(recordOfLength(4096), buffer.image()), 4096);
    EXPECT_EQ(buffer.word(kLengthAt), 4096);
    // The end of the caller table takes up the last two bytes of the memory, 4094 and 4095.
    EXPECT_EQ(buffer.word(4094), 0);
    EXPECT_TRUE(buffer.untouchedFrom(4096));
}

TEST_F(EepromImage, imageLongerThanTheDeviceMemoryStopsAtItsEnd)
{
    ScriptedToolkit toolkit;
    int hookCalls = 0;
    SetImageErrorHook([&] { ++hookCalls; });

    // One byte too many, and far too many: nothing is written past the device memory.
    G_Settings = recordOfLength(4097);
    EXPECT_EQ(MakeOutsideEEPROMData(buffer.image()), kBuildFailed);
    G_Settings = emptyRecord();
    // The overflow happens in the middle of the strings here, not by a single byte at the end.
    G_Settings.strMessage(1) = QString(3000, u'あ');
    G_Settings.strMessage(2) = QString(3000, u'あ');
    EXPECT_EQ(MakeOutsideEEPROMData(buffer.image()), kBuildFailed);

    // Holds after both builds, as the buffer was not refilled in between.
    EXPECT_TRUE(buffer.untouchedFrom(4096));
    EXPECT_EQ(hookCalls, 2);
    ASSERT_EQ(toolkit.boxes().size(), 2);
    EXPECT_TRUE(toolkit.boxes()[1].text.contains(QStringLiteral("EEPROM Data が最大サイズを超えました")));
    const QByteArray log = folder.readBytes(QStringLiteral("SYSTEM.LOG"));
    // The log keeps the entries of both failures.
    EXPECT_EQ(log.count("mdlCV7FileIO.MakeOutsideEEPROMData"), 2);
}

TEST_F(EepromImage, aRecordTooLargeForTheMemoryIsMeasuredToItsEndAndToldWithItsSize)
{
    for (const int length : {4097, 5000}) {
        // A new error object for each length, so that a value from the first build cannot make the
        // second one pass.
        ImageError error;
        EXPECT_EQ(BuildEepromImage(recordOfLength(length), buffer.image(), &error), kBuildFailed) << length;
        // The builder stops writing at the end of the memory but goes on counting, so the report
        // can give the full size, for example 5000 and not 4097.
        EXPECT_EQ(error.neededLength, length);
        EXPECT_EQ(error.summary, QStringLiteral("設定データ（%1 バイト）が本体のメモリ（4096 バイト）に収まりません。").arg(length));
        EXPECT_TRUE(buffer.untouchedFrom(4096));
    }
    ImageError fits;
    EXPECT_EQ(BuildEepromImage(recordOfLength(4096), buffer.image(), &fits), 4096);
    // A successful build leaves neededLength at 0, so a value other than 0 marks a record that was
    // too large.
    EXPECT_EQ(fits.neededLength, 0);
}

TEST_F(EepromImage, buildWithoutHookStillReports)
{
    // No hook is set in this test. A missing hook must neither break the failure path nor suppress
    // the message box.
    ScriptedToolkit toolkit;
    G_Settings = emptyRecord();
    G_Settings.intRedial = 999;
    EXPECT_EQ(MakeOutsideEEPROMData(buffer.image()), kBuildFailed);
    EXPECT_EQ(toolkit.boxes().size(), 1);
}

// ---- Reading ----

class ImageReader : public EepromImage
{
protected:
    // A record as the transfer prepares it before reading: just reset.
    static DeviceSettings resetRecord(qint16 model = model::FType)
    {
        DeviceSettings s;
        SetDefaultSettings(s, model);
        return s;
    }
};

// Bit 0x01 gives circuit 0 and wins over 0x10, which gives circuit 2. With neither set the circuit
// is 1, whatever the other bits say: 0xEE has both clear and reads as 1, 0xFF reads as 0.
TEST_F(ImageReader, circuitComesFromItsTwoBits)
{
    const struct
    {
        quint8 bits;
        qint16 circuit;
    } cases[] = {{0x01, 0}, {0x10, 2}, {0x11, 0}, {0x00, 1}, {0xEE, 1}, {0xFF, 0}};
    for (const auto &c : cases) {
        ASSERT_EQ(BuildEepromImage(emptyRecord(), buffer.image()), 170);
        // Replaces the byte in a valid image, because the builder would not produce a mix such as
        // 0x11 itself.
        buffer.bytes[kBits1At] = c.bits;
        DeviceSettings s = resetRecord();
        ASSERT_TRUE(ReadEepromImage(buffer.view(), s));
        EXPECT_EQ(s.intCircuit, c.circuit) << int(c.bits);
    }
}

// The builder adds one closing parenthesis to the code, and the reader takes exactly one off. A
// code that itself ends in a parenthesis, such as "ｱ)", is stored with two and must come back with
// one. The cases cover both the half-width and the full-width form.
TEST_F(ImageReader, identificationCodeLosesOnlyTheClosingParenthesis)
{
    const struct
    {
        const char16_t *code;
        bool free;
        bool kuten;
        const char16_t *read;
    } cases[] = {{u"ﾃｽﾄ", true, false, u"ﾃｽﾄ"},   // closed by ")"
                 {u"あア", false, true, u"あア"}, // closed by "）"
                 {u"ｱ)", true, false, u"ｱ)"},
                 {u"あ）", false, true, u"あ）"},
                 {u"ｱ)", true, true, u"ｱ)"}};
    for (const auto &c : cases) {
        DeviceSettings s = emptyRecord();
        s.strSikibetu = QString::fromUtf16(c.code);
        s.blnFreeMessage = c.free;
        s.blnKutenCode = c.kuten;
        ASSERT_GT(BuildEepromImage(s, buffer.image()), 0);
        // The reader starts from a reset record and is not told which character sets the writer
        // had switched on.
        DeviceSettings read = resetRecord();
        ASSERT_TRUE(ReadEepromImage(buffer.view(), read));
        EXPECT_EQ(read.strSikibetu, QString::fromUtf16(c.read));
    }
}

TEST_F(ImageReader, zeroOffsetsGiveEmptyStrings)
{
    ASSERT_EQ(BuildEepromImage(emptyRecord(), buffer.image()), 170);
    DeviceSettings s = resetRecord();
    // These fields are filled first to tell two outcomes apart: a zero offset sets its string to
    // empty, while the caller numbers are not touched when the table has no entry.
    s.strCenter(3) = QStringLiteral("D9");
    s.strRecNumber(1) = QStringLiteral("111");
    s.strRecNumber(6) = QStringLiteral("666");
    ASSERT_TRUE(ReadEepromImage(buffer.view(), s));
    EXPECT_EQ(s.strSikibetu, QString());
    for (const QString &m : s.strMessage)
        EXPECT_EQ(m, QString());
    EXPECT_EQ(s.strCenter(3), QString());
    // An empty caller table leaves the accepted numbers as they were.
    EXPECT_EQ(s.strRecNumber(1), QStringLiteral("111"));
    EXPECT_EQ(s.strRecNumber(6), QStringLiteral("666"));
}

TEST_F(ImageReader, callerNumberOfTwentySixSymbolsEndsWithItsRecord)
{
    DeviceSettings s = emptyRecord();
    // 26 symbols fill the 13-byte record with no end nibble, and the next record follows at once.
    // The reader must stop after 26 symbols, or "987" would be joined to the first number.
    s.strRecNumber(1) = QStringLiteral("12345678901234567890123456");
    s.strRecNumber(2) = QStringLiteral("987");
    ASSERT_GT(BuildEepromImage(s, buffer.image()), 0);
    DeviceSettings read = resetRecord();
    ASSERT_TRUE(ReadEepromImage(buffer.view(), read));
    EXPECT_EQ(read.strRecNumber(1), s.strRecNumber(1));
    EXPECT_EQ(read.strRecNumber(2), QStringLiteral("987"));
}

TEST_F(ImageReader, stringMayEndInTheLastByteOfTheDeviceMemory)
{
    ASSERT_EQ(BuildEepromImage(emptyRecord(), buffer.image()), 170);
    buffer.setWord(kCenterAt, 4094);
    // The nibbles are D, 9, 1 and the end F, which sits in the low half of byte 4095. Reading
    // right up to the edge of the memory must succeed.
    buffer.put(4094, QByteArray("\xD9\x1F", 2));
    DeviceSettings s = resetRecord();
    ASSERT_TRUE(ReadEepromImage(buffer.view(), s));
    EXPECT_EQ(s.strCenter(1), QStringLiteral("D91"));
}

struct BadImageCase
{
    const char *name;
    std::function<void(GuardedBuffer &)> damage;
    // Follows from the reading order: the identification code comes first, then the messages, then
    // the procedure strings and the caller table. A bad identification code therefore gives 0, and
    // a fault behind the messages gives 12.
    int messagesRead; // messages 1.. this one are read before the fault
};

class BrokenImage : public ImageReader, public ::testing::WithParamInterface<BadImageCase>
{
};

TEST_P(BrokenImage, readingStopsWithAReportAndNeverLeavesTheImage)
{
    DeviceSettings source = emptyRecord();
    // Each message takes 4 bytes, so the image ends at 168 + 12 * 4 + 2 = 218, well below index
    // 300, where the filler begins.
    for (int i = 1; i <= 12; ++i)
        source.strMessage(i) = QStringLiteral("ｱ");
    source.strTelNum(1) = QStringLiteral("0312345678");
    source.blnFreeMessage = true;
    ASSERT_GT(BuildEepromImage(source, buffer.image()), 0);
    // Whatever the device holds past the image: nothing that ends a string.
    std::fill(buffer.bytes.begin() + 300, buffer.bytes.end(), quint8{0x11});
    GetParam().damage(buffer);

    ScriptedToolkit toolkit;
    int hookCalls = 0;
    SetImageErrorHook([&] { ++hookCalls; });
    G_Settings = resetRecord();
    // Marks the last message, so the test can tell that it was not touched when reading stops
    // earlier.
    G_Settings.strMessage(12) = QStringLiteral("before");
    EXPECT_EQ(ReadOutsideEEPROMData(buffer.view()), -1);

    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(toolkit.boxes().size(), 1);
    EXPECT_EQ(toolkit.boxes()[0].title, QStringLiteral("CV7F設定"));
    EXPECT_TRUE(folder.readBytes(QStringLiteral("SYSTEM.LOG")).contains("mdlCV6FileIO.(0)"));
    // Fields read before the fault keep their new values, the rest those of the reset.
    for (int i = 1; i <= GetParam().messagesRead; ++i)
        EXPECT_EQ(G_Settings.strMessage(i), QStringLiteral("ｱ")) << i;
    if (GetParam().messagesRead < 12) {
        EXPECT_EQ(G_Settings.strMessage(12), QStringLiteral("before"));
    }
    // The image holds a number here, yet the field is still empty after a fault in the caller
    // table. The telephone numbers must not be filled in before the strings and the caller table
    // have been read.
    EXPECT_EQ(G_Settings.strTelNum(1), QString());
}

// The filler is 0x11, which has no end nibble, so a string starting at 4000 runs to the end of the
// memory. Offsets from 0x8000 up must count as too large and not as negative. A caller table at
// 4095 fails because its first word would need byte 4096, which is already outside the memory.
INSTANTIATE_TEST_SUITE_P(
    Images, BrokenImage,
    ::testing::Values(
        BadImageCase{"offsetPastTheArray", [](GuardedBuffer &b) { b.setWord(kMessageAt + 4, 5000); }, 2},
        BadImageCase{"offsetAtTheArraysLastIndex", [](GuardedBuffer &b) { b.setWord(kMessageAt + 4, 4096); },
                     2},
        BadImageCase{"offsetOf32768", [](GuardedBuffer &b) { b.setWord(kMessageAt + 2, 0x8000); }, 1},
        BadImageCase{"offsetOfFFFF", [](GuardedBuffer &b) { b.setWord(kSikibetuAt, 0xFFFF); }, 0},
        BadImageCase{"stringWithoutEnd", [](GuardedBuffer &b) { b.setWord(kMessageAt, 4000); }, 0},
        BadImageCase{"stringEndingOnlyAtIndex4096",
                     [](GuardedBuffer &b) {
                         // Sets the last procedure string to start in the filler. The end mark is
                         // placed at index 4096, one past the device memory, where it must not
                         // count.
                         b.setWord(kCenterAt + 10, 4000);
                         b.bytes[4096] = 0xFF;
                     },
                     12},
        BadImageCase{"callerTablePastTheEnd", [](GuardedBuffer &b) { b.setWord(kRecTableAt, 4095); }, 12},
        BadImageCase{"callerEntryPastTheEnd",
                     [](GuardedBuffer &b) {
                         b.setWord(kRecTableAt, 4000);
                         // The first entry is good. The next word, at 4002, is filler and reads as
                         // 0x1111 = 4369, past the end of the memory.
                         b.setWord(4000, 300); // a 26-symbol number; the next entry is 0x1111
                     },
                     12},
        BadImageCase{"callerRecordRunningOffTheEnd",
                     [](GuardedBuffer &b) {
                         b.setWord(kRecTableAt, 400);
                         // A caller record takes 13 bytes, so one that starts at 4090 would reach
                         // 4102. The filler holds no end nibble that could finish it sooner.
                         b.setWord(400, 4090);
                         b.setWord(402, 0);
                     },
                     12},
        BadImageCase{"callerOffsetOf32768",
                     [](GuardedBuffer &b) {
                         b.setWord(kRecTableAt, 400);
                         // As a signed 16-bit number this would be negative and could slip past a
                         // check for the upper limit alone.
                         b.setWord(400, 0x9000);
                     },
                     12}),
    named::CaseName());

// ---- Round trips ----

// What a record looks like after being written to the device and read back into a reset record:
// the losses the image format implies, and no others.
DeviceSettings afterRoundTrip(const DeviceSettings &written, const DeviceSettings &reset)
{
    DeviceSettings e = written;
    // The model, its text limits and the character set flags are not part of the image, so these
    // fields keep what the reset record had.
    e.intModelType = reset.intModelType;
    e.intMaxWideChars = reset.intMaxWideChars;
    e.intMaxNarrowChars = reset.intMaxNarrowChars;
    e.blnFreeMessage = reset.blnFreeMessage;
    e.blnExtFreeMessage = reset.blnExtFreeMessage;
    e.blnKutenCode = reset.blnKutenCode;
    e.blnSikibetuUsable = reset.blnSikibetuUsable;
    e.intMojiLimit = reset.intMojiLimit;
    // Times come back in whole tens: 705 is stored as 70 and read as 700.
    for (int i = 1; i <= 4; ++i)
        e.lngCT(i) = written.lngCT(i) / 10 * 10;
    e.lngBlackOutTime = written.lngBlackOutTime / 10 * 10;
    for (int i = 1; i <= 6; ++i)
        e.strTelNum(i) = written.strTelNum(i).left(24);
    // The caller table ends at the first empty number. With numbers 1, 2 and 4 set, the first two
    // come back and entries 3 to 6 keep their reset values, so number 4 is lost.
    bool ended = false;
    for (int k = 1; k <= 6; ++k) {
        ended = ended || written.strRecNumber(k).isEmpty();
        e.strRecNumber(k) = ended ? reset.strRecNumber(k) : written.strRecNumber(k).left(26);
    }
    return e;
}

struct RoundTripCase
{
    const char *name;
    // A function and not a finished record, so the record is built when the test runs and not
    // while the cases are being registered.
    std::function<DeviceSettings()> make;
};

class RoundTrip : public ImageReader, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RoundTrip, recordComesBackWithOnlyTheImagesLosses)
{
    const DeviceSettings written = GetParam().make();
    // The texts of these records can be written whole, and each code shows as its character.
    for (const QString &text : written.strMessage)
        ASSERT_TRUE(
            CanEncodeMessage(text, written.blnFreeMessage, written.blnExtFreeMessage, written.blnKutenCode));

    ASSERT_GT(BuildEepromImage(written, buffer.image()), 0);
    // The model must be passed in again, as the image does not carry it and the defaults are set
    // for a model.
    DeviceSettings read = resetRecord(written.intModelType);
    ASSERT_TRUE(ReadEepromImage(buffer.view(), read));
    EXPECT_EQ(read, afterRoundTrip(written, resetRecord(written.intModelType)));
}

DeviceSettings defaultsWithFreeMessages(qint16 model)
{
    DeviceSettings s;
    SetDefaultSettings(s, model);
    // The default messages have to pass CanEncodeMessage with the flags chosen here, or the round
    // trip stops at its first check.
    s.blnFreeMessage = true;
    s.blnKutenCode = false;
    return s;
}

// Puts many fields at a limit or away from the simple case, so that a field which is lost or
// swapped shows up in the comparison. The defaults are loaded first, and what is not set here
// keeps its default.
DeviceSettings everythingSet()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::AType);
    s.blnAllOffCall = s.blnEachOffCall = s.blnBlackOut = s.blnRegularMail = true;
    s.intCircuit = 2;
    s.intInputType(1) = 1;
    s.intInputType(4) = 1;
    s.blnMustCall(1) = s.blnMustCall(3) = s.blnMustCall(6) = true;
    // Exactly 24 symbols, the most a telephone number field can hold; nothing may be lost.
    s.strTelNum(1) = QStringLiteral("123456789012345678901234");
    s.strTelNum(2) = QStringLiteral("03,1234*#5678");
    s.strTelNum(3) = QStringLiteral("0");
    s.strTelNum(6) = QStringLiteral("09012345678");
    s.intTelType(1) = 1;
    s.intTelType(2) = 2;
    s.intTelType(3) = 3;
    s.intTelType(6) = 15;
    s.blnFreeMessage = s.blnExtFreeMessage = s.blnKutenCode = true;
    s.blnReceive = true;
    s.intCharWait = 0;
    s.intAbortTimer = 255;
    s.intCallTimer = 1;
    s.blnWakeUpTime = true;
    // Four judge times, from a plain one to the largest allowed. 655359 comes back as 655350, and
    // the blackout time 600009 as 600000.
    s.lngCT(1) = 200;
    s.lngCT(2) = 705;
    s.lngCT(3) = 600000;
    s.lngCT(4) = 655359;
    s.lngBlackOutTime = 600009;
    s.intRedial = 0;
    s.intRegularTime = 120;
    // All six caller numbers are set, so the table has its full six entries before the end word.
    // The first number fills its record completely.
    s.strRecNumber(1) = QStringLiteral("12345678901234567890123456");
    s.strRecNumber(2) = QStringLiteral("0312345678");
    s.strRecNumber(3) = QStringLiteral("1");
    s.strRecNumber(4) = QStringLiteral("22");
    s.strRecNumber(5) = QStringLiteral("333");
    s.strRecNumber(6) = QStringLiteral("09012345678");
    s.blnReceiveOneMinute = true;
    s.blnNumberAuth = true;
    // Mixes half-width and full-width characters and ends in a parenthesis of its own, which must
    // survive the removal of the added one.
    s.strSikibetu = QStringLiteral("ﾃｽﾄあ)");
    s.strMessage(1) = QStringLiteral("あア・亜熙");
    s.strMessage(2) = QStringLiteral("ｱ＊※ｲ");
    s.strMessage(3) = QStringLiteral("ﾆﾕｳﾘﾖｸ1ON");
    // An empty message between filled ones: its offset is 0, and the later messages must still
    // land in their own slots.
    s.strMessage(4) = QString();
    s.strMessage(12) = QStringLiteral("ｱあｱ ｲ");
    s.strCenter(1) = QStringLiteral("D9");
    s.strCenter(2) = QStringLiteral("03,1234D0D1D8");
    s.strCenter(3) = QStringLiteral("D4D5D6D7*#E");
    s.strCenter(6) = QStringLiteral("1");
    return s;
}

// The last four cases aim at the caller table and at the cutting of long numbers, where the record
// read back differs from the one written.
INSTANTIATE_TEST_SUITE_P(
    Records, RoundTrip,
    ::testing::Values(RoundTripCase{"defaultsFType", [] { return defaultsWithFreeMessages(model::FType); }},
                      RoundTripCase{"defaultsAType", [] { return defaultsWithFreeMessages(model::AType); }},
                      RoundTripCase{"everythingSet", everythingSet},
                      RoundTripCase{"emptyStrings", emptyRecord},
                      RoundTripCase{"kutenOnly",
                                    [] {
                                        // Leaves the character set flags at their defaults, so
                                        // full-width texts are tested without the free-message
                                        // flag being switched on. The judge time 19 comes back as
                                        // 10.
                                        DeviceSettings s = emptyRecord();
                                        s.strSikibetu = QStringLiteral("識別");
                                        s.strMessage(5) = QStringLiteral("停電です");
                                        s.intCircuit = 0;
                                        s.lngCT(1) = 19;
                                        return s;
                                    }},
                      RoundTripCase{"callerNumbersWithAGap",
                                    [] {
                                        DeviceSettings s = emptyRecord();
                                        s.strRecNumber(1) = QStringLiteral("111");
                                        s.strRecNumber(2) = QStringLiteral("222");
                                        s.strRecNumber(4) = QStringLiteral("444");
                                        return s;
                                    }},
                      RoundTripCase{"firstCallerEmpty",
                                    [] {
                                        DeviceSettings s = emptyRecord();
                                        // The table ends before this number, so none of the caller
                                        // numbers is stored and all six keep their reset values.
                                        s.strRecNumber(2) = QStringLiteral("222");
                                        return s;
                                    }},
                      RoundTripCase{"overlongNumbers",
                                    [] {
                                        DeviceSettings s = everythingSet();
                                        // Of 30 symbols the telephone number keeps 24 and the
                                        // caller number 26, as their fields differ in size.
                                        s.strTelNum(4) = QString(30, u'7');
                                        s.strRecNumber(2) = QString(30, u'8');
                                        return s;
                                    }}),
    named::CaseName());

} // namespace

// Each arg call fills the lowest place marker still left in the text, so the calls have to stay in
// the order of the markers. A new field needs its marker and its argument at the same position.
// The calls with several strings fill as many markers at once.
void PrintTo(const DeviceSettings &s, std::ostream *os)
{
    // Turns an array of numbers, flags or strings into one text by way of QVariant. The bar
    // between items keeps empty entries visible, so a shift by one slot can be seen.
    const auto list = [](const auto &array) {
        QStringList items;
        for (const auto &v : array)
            items << QVariant::fromValue(v).toString();
        return items.join(QLatin1Char('|'));
    };
    *os << QStringLiteral("model=%1 allOff=%2 eachOff=%3 blackOut=%4 regular=%5 circuit=%6 input=%7 must=%8 "
                          "tel=%9 type=%10 wide=%11 narrow=%12 free=%13 ext=%14 kuten=%15 sik=%16 moji=%17 "
                          "recv=%18 wait=%19 abort=%20 call=%21 wake=%22 ct=%23 bo=%24 redial=%25 reg=%26 "
                          "rec=%27 oneMin=%28 auth=%29 sikibetu=%30 msg=%31 center=%32")
               .arg(s.intModelType)
               .arg(s.blnAllOffCall)
               .arg(s.blnEachOffCall)
               .arg(s.blnBlackOut)
               .arg(s.blnRegularMail)
               .arg(s.intCircuit)
               .arg(list(s.intInputType), list(s.blnMustCall), list(s.strTelNum), list(s.intTelType))
               .arg(s.intMaxWideChars)
               .arg(s.intMaxNarrowChars)
               .arg(s.blnFreeMessage)
               .arg(s.blnExtFreeMessage)
               .arg(s.blnKutenCode)
               .arg(s.blnSikibetuUsable)
               .arg(s.intMojiLimit)
               .arg(s.blnReceive)
               .arg(s.intCharWait)
               .arg(s.intAbortTimer)
               .arg(s.intCallTimer)
               .arg(s.blnWakeUpTime)
               .arg(list(s.lngCT))
               .arg(s.lngBlackOutTime)
               .arg(s.intRedial)
               .arg(s.intRegularTime)
               .arg(list(s.strRecNumber))
               .arg(s.blnReceiveOneMinute)
               .arg(s.blnNumberAuth)
               .arg(s.strSikibetu, list(s.strMessage), list(s.strCenter))
               .toStdString();
}
