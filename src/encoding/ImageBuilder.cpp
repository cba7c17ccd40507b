// Builds the device memory image from a settings record.
#include "DialString.h"
#include "EepromImage.h"
#include "ImageErrorReport.h"
#include "MessageCode.h"
#include "SysLog.h"
#include "VbError.h"

#include <algorithm>

using namespace eeprom;

namespace {

std::function<void()> g_errorHook;

const QString kBuildSource = QStringLiteral("mdlCV7FileIO.MakeOutsideEEPROMData");

void setWord(EepromBuffer image, int index, int value)
{
    // A record too large for the memory is measured to its end; its offsets past the end go nowhere.
    if (index < 0 || index + 1 >= kMaxLength)
        return;
    image[static_cast<size_t>(index)] = static_cast<quint8>(value & 0xFF);
    image[static_cast<size_t>(index + 1)] = static_cast<quint8>((value >> 8) & 0xFF);
}

// Appends to the data area. Nothing is written past the end of the device memory, but the bytes
// are counted on, so a record too large for the device is told with the size it would need.
class DataAreaWriter
{
public:
    explicit DataAreaWriter(EepromBuffer image) : m_image(image) {}

    int position() const { return m_position; }

    void append(const QByteArray &bytes)
    {
        for (const char byte : bytes) {
            if (m_position < kMaxLength)
                m_image[static_cast<size_t>(m_position)] = static_cast<quint8>(byte);
            ++m_position;
        }
    }

private:
    EepromBuffer m_image;
    int m_position = kDataAreaAt;
};

bool fail(ImageError *error, const QString &description, const QString &summary = QString())
{
    if (error)
        *error = ImageError{vberr::Overflow, description, summary};
    return false;
}

bool tooLarge(ImageError *error, int needed)
{
    fail(error, QStringLiteral("EEPROM Data が最大サイズを超えました"),
         QStringLiteral("設定データ（%1 バイト）が本体のメモリ（%2 バイト）に収まりません。").arg(needed).arg(kMaxLength));
    if (error)
        error->neededLength = needed;
    return false;
}

// A value that must fit a range of the image; the name is the one the settings dump uses.
bool checkRange(ImageError *error, const QString &name, qint64 value, qint64 low, qint64 high)
{
    if (value >= low && value <= high)
        return true;
    const QString outOfRange =
        QStringLiteral("%1の値 %2 が範囲（%3～%4）を外れています。").arg(name).arg(value).arg(low).arg(high);
    return fail(error, outOfRange + QStringLiteral("設定を確認してください。"), outOfRange);
}

// Judge times are stored in units of 10 ms in two bytes.
bool judgeTimeUnits(ImageError *error, const QString &name, qint32 milliseconds, int *units)
{
    if (!checkRange(error, name, milliseconds, 0, 65535LL * 10 + 9))
        return false;
    *units = milliseconds / 10;
    return true;
}

QByteArray packedMessage(const QString &text, const DeviceSettings &s)
{
    return PackDialString(EncodeMessage(text, s.blnFreeMessage, s.blnExtFreeMessage, s.blnKutenCode));
}

void writeDataArea(const DeviceSettings &s, EepromBuffer image, DataAreaWriter &w)
{
    if (!s.strSikibetu.isEmpty()) {
        setWord(image, kSikibetuAt, w.position());
        // The device shows the code in front of the message, closed by a parenthesis of the
        // width the character kind can write.
        const QString closing = s.blnFreeMessage ? QStringLiteral(")") : QStringLiteral("）");
        w.append(packedMessage(s.strSikibetu + closing, s));
    }
    for (int i = 1; i <= 12; ++i) {
        if (s.strMessage(i).isEmpty())
            continue;
        setWord(image, kMessageAt + 2 * (i - 1), w.position());
        w.append(packedMessage(s.strMessage(i), s));
    }
    for (int i = 1; i <= 6; ++i) {
        if (s.strCenter(i).isEmpty())
            continue;
        setWord(image, kCenterAt + 2 * (i - 1), w.position());
        w.append(PackDialString(s.strCenter(i)));
    }

    int callers = 0;
    while (callers < 6 && !s.strRecNumber(callers + 1).isEmpty())
        ++callers;
    const int table = w.position();
    setWord(image, kRecTableAt, table);
    // Offsets and the closing 0 entry; the offsets are filled in as the records are placed.
    w.append(QByteArray(2 * callers + 2, '\0'));
    for (int k = 1; k <= callers; ++k) {
        setWord(image, table + 2 * (k - 1), w.position());
        DialField field;
        PackDialDigits(field, s.strRecNumber(k));
        w.append(QByteArray(reinterpret_cast<const char *>(field.data()), kDialFieldSize));
    }
}

quint8 &byteAt(EepromBuffer image, int index)
{
    return image[static_cast<size_t>(index)];
}

// The switches of the options, one bit each.
void writeSwitches(const DeviceSettings &s, EepromBuffer image)
{
    quint8 bits1 = 0;
    if (s.intCircuit == 0)
        bits1 |= 0x01;
    if (s.blnAllOffCall)
        bits1 |= 0x02;
    if (s.blnBlackOut)
        bits1 |= 0x04;
    if (s.blnEachOffCall)
        bits1 |= 0x08;
    if (s.intCircuit == 2)
        bits1 |= 0x10;
    if (s.blnReceive)
        bits1 |= 0x20;
    if (s.blnWakeUpTime)
        bits1 |= 0x40;
    if (s.blnRegularMail)
        bits1 |= 0x80;
    byteAt(image, kBits1At) = bits1;
    byteAt(image, kBits2At) =
        static_cast<quint8>((s.blnNumberAuth ? 0x01 : 0) | (s.blnReceiveOneMinute ? 0x02 : 0));
}

// Two destinations' kinds of call share a byte, the higher-numbered one in the high nibble.
bool writeTelTypes(const DeviceSettings &s, EepromBuffer image, ImageError *error)
{
    for (int pair = 0; pair < 3; ++pair) {
        const int low = 2 * pair + 1;
        const int high = low + 1;
        for (const int i : {low, high}) {
            if (!checkRange(error, QStringLiteral("通報先%1の通報種別").arg(i), s.intTelType(i), 0, 15))
                return false;
        }
        byteAt(image, kTelTypeAt + pair) = static_cast<quint8>(s.intTelType(high) * 16 + s.intTelType(low));
    }
    return true;
}

// The inputs' kinds and the destinations that must be called, a bit for each.
void writeInputsAndMustCall(const DeviceSettings &s, EepromBuffer image)
{
    quint8 inputs = 0;
    for (int i = 1; i <= 4; ++i) {
        if (s.intInputType(i) == 1)
            inputs |= static_cast<quint8>(1 << (i - 1));
    }
    byteAt(image, kInputTypeAt) = inputs;
    quint8 mustCall = 0;
    for (int i = 1; i <= 6; ++i) {
        if (s.blnMustCall(i))
            mustCall |= static_cast<quint8>(1 << (i - 1));
    }
    byteAt(image, kMustCallAt) = mustCall;
}

void writeTelNumbers(const DeviceSettings &s, EepromBuffer image)
{
    for (int i = 1; i <= 6; ++i) {
        DialField field;
        PackDialDigits(field, s.strTelNum(i));
        std::copy_n(field.begin(), kTelNumBytes, image.begin() + kTelNumAt + kTelNumBytes * (i - 1));
    }
}

// The timers, the judge times, the redials and the regular call's time, checked in that order.
bool writeTimes(const DeviceSettings &s, EepromBuffer image, ImageError *error)
{
    const struct
    {
        int index;
        qint16 value;
        const char16_t *name;
    } bytes[] = {{kCharWaitAt, s.intCharWait, u"文字送信待ち時間"},
                 {kAbortTimerAt, s.intAbortTimer, u"アボートタイマー"},
                 {kCallTimerAt, s.intCallTimer, u"呼出タイマー"}};
    for (const auto &b : bytes) {
        if (!checkRange(error, QString::fromUtf16(b.name), b.value, 0, 255))
            return false;
        byteAt(image, b.index) = static_cast<quint8>(b.value);
    }

    for (int i = 1; i <= 4; ++i) {
        int units = 0;
        if (!judgeTimeUnits(error, QStringLiteral("チャタリング時間%1").arg(i), s.lngCT(i), &units))
            return false;
        setWord(image, kJudgeTimeAt + 2 * (i - 1), units);
    }
    int blackOutUnits = 0;
    if (!judgeTimeUnits(error, QStringLiteral("停電判定時間"), s.lngBlackOutTime, &blackOutUnits))
        return false;
    setWord(image, kBlackOutTimeAt, blackOutUnits);

    if (!checkRange(error, QStringLiteral("リダイヤル数"), s.intRedial, 0, 255))
        return false;
    byteAt(image, kRedialAt) = static_cast<quint8>(s.intRedial);
    if (!checkRange(error, QStringLiteral("定期通報時間"), s.intRegularTime, 0, 255))
        return false;
    byteAt(image, kRegularTimeAt) = static_cast<quint8>(s.intRegularTime);
    return true;
}

bool writeFixedPart(const DeviceSettings &s, EepromBuffer image, ImageError *error)
{
    std::fill(image.begin() + kBits1At, image.begin() + kDataAreaAt, quint8{0xFF});
    writeSwitches(s, image);
    if (!writeTelTypes(s, image, error))
        return false;
    writeInputsAndMustCall(s, image);
    writeTelNumbers(s, image);
    return writeTimes(s, image, error);
}

} // namespace

void SetImageErrorHook(std::function<void()> hook)
{
    g_errorHook = std::move(hook);
}

void ReportImageError(const ImageError &error, const QString &location)
{
    ReportError(error.number, error.description, location, 0);
    if (g_errorHook)
        g_errorHook();
}

qint32 BuildEepromImage(const DeviceSettings &settings, EepromBuffer image, ImageError *error)
{
    std::fill(image.begin(), image.begin() + kBits1At, quint8{0});
    DataAreaWriter writer(image);
    writeDataArea(settings, image, writer);
    const int length = writer.position();
    if (length > kMaxLength) {
        tooLarge(error, length);
        return kBuildFailed;
    }
    setWord(image, kLengthAt, length);
    if (!writeFixedPart(settings, image, error))
        return kBuildFailed;
    return length;
}

qint32 MakeEepromImage(const DeviceSettings &record, EepromBuffer image, ImageError &error)
{
    error = ImageError();
    const qint32 length = BuildEepromImage(record, image, &error);
    if (length == kBuildFailed)
        ReportImageError(error, kBuildSource);
    return length;
}

qint32 MakeOutsideEEPROMData(EepromBuffer image, ImageError &error)
{
    return MakeEepromImage(G_Settings, image, error);
}

qint32 MakeOutsideEEPROMData(EepromBuffer image)
{
    ImageError error;
    return MakeOutsideEEPROMData(image, error);
}
