// Reads a device memory image back into a settings record.
#include "DialString.h"
#include "EepromImage.h"
#include "ImageErrorReport.h"
#include "MessageCode.h"
#include "VbError.h"

using namespace eeprom;

namespace {

// Error number for a position outside the device memory; an offset of 32768 or more is reported as
// vberr::Overflow instead.
constexpr qint32 kSubscriptOutOfRange = 9;

// The name of a field in an error text, as "メッセージ3" or "通報先2の手順"; put together only when
// there is an error to report.
struct FieldName
{
    // Both texts are kept as bare pointers, so they must outlive the FieldName; string literals
    // do. A number of 0 is left out of the name.
    const char16_t *before;
    int number = 0;
    const char16_t *after = u"";

    QString text() const
    {
        QString name = QString::fromUtf16(before);
        if (number > 0)
            name += QString::number(number);
        return name + QString::fromUtf16(after);
    }
};

// Follows offsets through the image and never reads past the device memory.
class ImageCursor
{
public:
    ImageCursor(EepromView image, ImageError *error) : m_image(image), m_error(error) {}

    // No range check here: word() tests the index before it calls this, and readFixedPart passes
    // only fixed addresses.
    quint8 byte(int index) const { return m_image[static_cast<size_t>(index)]; }

    bool word(int index, int *value, const FieldName &what)
    {
        // Two bytes are read, low byte first, so the index after this one must be inside the
        // memory too. Bytes 0x34 0x12 give 0x1234.
        if (index < 0 || index + 1 >= kMaxLength)
            return outside(what, index);
        *value = byte(index) | (byte(index + 1) << 8);
        return true;
    }

    // An offset stored at the index: one of 32768 or more is refused, as the device's offsets
    // are positive 16-bit numbers.
    bool offset(int index, int *value, const FieldName &what)
    {
        if (!word(index, value, what))
            return false;
        if (*value >= 0x8000) {
            if (m_error) {
                *m_error = ImageError{vberr::Overflow,
                                      QStringLiteral("オーバーフローしました。（%1 のアドレス %2）")
                                          .arg(what.text())
                                          .arg(*value),
                                      QString()};
            }
            return false;
        }
        return true;
    }

    // Fails when the memory ends before the string does; the symbols are then left as they were.
    bool string(int offset, QString *symbols, const FieldName &what, int maxBytes = kMaxLength)
    {
        const std::optional<QByteArray> bytes = TerminatedBytesAt(m_image, offset, maxBytes);
        if (!bytes)
            return outside(what, offset);
        *symbols = UnpackDialString(*bytes);
        return true;
    }

private:
    // Returns false in every case, so a caller can report and give up in one statement. The text
    // is built only when the caller asked for an error.
    bool outside(const FieldName &what, int index)
    {
        if (m_error) {
            *m_error = ImageError{kSubscriptOutOfRange,
                                  QStringLiteral("インデックスが有効範囲にありません。（%1 のアドレス %2）")
                                      .arg(what.text())
                                      .arg(index),
                                  QString()};
        }
        return false;
    }

    EepromView m_image;
    ImageError *m_error;
};

bool bit(quint8 byte, int n)
{
    return (byte >> n) & 1;
}

// The identification code is stored closed by a parenthesis of either width; only that one is
// removed, so a code that ends in a parenthesis of its own keeps it.
QString withoutClosingParenthesis(QString text)
{
    // At most one is taken off: "12))" becomes "12)".
    if (text.endsWith(u')') || text.endsWith(u'）'))
        text.chop(1);
    return text;
}

// Stops at the first offset or string that cannot be followed and returns false; fields read
// before that point already hold their new values.
bool readStrings(ImageCursor &in, DeviceSettings &s)
{
    int offset = 0;
    QString symbols;

    // Cleared first, because an offset of 0 means no text is stored and the record may still hold
    // an older one.
    s.strSikibetu.clear();
    const FieldName sikibetu{u"識別コード"};
    if (!in.offset(kSikibetuAt, &offset, sikibetu))
        return false;
    if (offset > 0) {
        if (!in.string(offset, &symbols, sikibetu))
            return false;
        // Decoding comes first, since the parenthesis may be stored as the symbols "*6" and
        // becomes ")" only in the decoded text.
        s.strSikibetu = withoutClosingParenthesis(DecodeMessage(symbols));
    }

    for (int i = 1; i <= 12; ++i) {
        s.strMessage(i).clear();
        const FieldName what{u"メッセージ", i};
        if (!in.offset(kMessageAt + 2 * (i - 1), &offset, what))
            return false;
        if (offset > 0) {
            if (!in.string(offset, &symbols, what))
                return false;
            s.strMessage(i) = DecodeMessage(symbols);
        }
    }

    for (int i = 1; i <= 6; ++i) {
        s.strCenter(i).clear();
        const FieldName what{u"通報先", i, u"の手順"};
        if (!in.offset(kCenterAt + 2 * (i - 1), &offset, what))
            return false;
        if (offset > 0) {
            if (!in.string(offset, &symbols, what))
                return false;
            // Kept as dial symbols, not passed through DecodeMessage as the messages are.
            s.strCenter(i) = symbols;
        }
    }

    int table = 0;
    // Two steps lead to a number: this word gives the address of a table, and each word of the
    // table gives the address of one number.
    if (!in.offset(kRecTableAt, &table, FieldName{u"認証用電話番号の表"}))
        return false;
    for (int k = 1; k <= 6; ++k) {
        const FieldName what{u"認証用電話番号", k};
        if (!in.offset(table + 2 * (k - 1), &offset, what))
            return false;
        // A zero word ends the table, so entries after it are not looked at.
        if (offset == 0)
            break;
        // A number of 26 symbols fills its record without an end nibble: it ends with the record.
        if (!in.string(offset, &symbols, what, kDialFieldSize))
            return false;
        s.strRecNumber(k) = symbols;
    }
    return true;
}

void readFixedPart(const ImageCursor &in, DeviceSettings &s)
{
    const quint8 bits1 = in.byte(kBits1At);
    s.blnAllOffCall = bit(bits1, 1);
    s.blnBlackOut = bit(bits1, 2);
    s.blnEachOffCall = bit(bits1, 3);
    s.blnReceive = bit(bits1, 5);
    s.blnWakeUpTime = bit(bits1, 6);
    s.blnRegularMail = bit(bits1, 7);
    // Bit 0 outranks bit 4: with bit 0 set the value is 0 whatever bit 4 holds, with only bit 4 it
    // is 2, and with neither it is 1.
    s.intCircuit = bit(bits1, 0) ? 0 : bit(bits1, 4) ? 2 : 1;

    const quint8 bits2 = in.byte(kBits2At);
    s.blnNumberAuth = bit(bits2, 0);
    s.blnReceiveOneMinute = bit(bits2, 1);

    for (int pair = 0; pair < 3; ++pair) {
        const quint8 types = in.byte(kTelTypeAt + pair);
        // Each byte holds two types, the odd-numbered one in the low half: 0x21 in the second byte
        // gives type 3 the value 1 and type 4 the value 2.
        s.intTelType(2 * pair + 1) = types & 0x0F;
        s.intTelType(2 * pair + 2) = types >> 4;
    }
    for (int i = 1; i <= 4; ++i)
        s.intInputType(i) = bit(in.byte(kInputTypeAt), i - 1) ? 1 : 0;
    for (int i = 1; i <= 6; ++i)
        s.blnMustCall(i) = bit(in.byte(kMustCallAt), i - 1);

    // These fields have a fixed size, so all their bytes are unpacked without a search for the end
    // nibble.
    for (int i = 1; i <= 6; ++i) {
        QByteArray field;
        for (int b = 0; b < kTelNumBytes; ++b)
            field.append(static_cast<char>(in.byte(kTelNumAt + kTelNumBytes * (i - 1) + b)));
        s.strTelNum(i) = UnpackDialString(field);
    }

    s.intCharWait = in.byte(kCharWaitAt);
    s.intAbortTimer = in.byte(kAbortTimerAt);
    s.intCallTimer = in.byte(kCallTimerAt);
    const auto word = [&](int index) { return in.byte(index) | (in.byte(index + 1) << 8); };
    // The image holds a tenth of the record's value: a stored 150 becomes 1500.
    for (int i = 1; i <= 4; ++i)
        s.lngCT(i) = word(kJudgeTimeAt + 2 * (i - 1)) * 10;
    s.lngBlackOutTime = word(kBlackOutTimeAt) * 10;
    s.intRedial = in.byte(kRedialAt);
    s.intRegularTime = in.byte(kRegularTimeAt);
}

} // namespace

// The bytes from the offset up to and including the one with the end nibble, or maxBytes of them
// if none comes sooner. Nothing is returned when the memory ends before either.
std::optional<QByteArray> TerminatedBytesAt(EepromView image, int offset, int maxBytes)
{
    if (offset < 0 || offset >= kMaxLength)
        return std::nullopt;
    int index = offset;
    // The size limit is tested before the memory's end, so a full-size record that finishes on the
    // last byte of memory is still accepted.
    while (index - offset < maxBytes) {
        if (index >= kMaxLength)
            return std::nullopt;
        const quint8 byte = image[static_cast<size_t>(index++)];
        // The end nibble can stand in either half of a byte, depending on how many symbols precede
        // it.
        if ((byte >> 4) == kEndNibble || (byte & 0x0F) == kEndNibble)
            break;
    }
    return QByteArray(reinterpret_cast<const char *>(image.data()) + offset, index - offset);
}

// Follows the same offsets as readStrings but holds them to the image's own length, not just the
// device memory. Returns an empty text when all fit, else a message about the first that does not.
QString ImageOutsideItsLength(EepromView image, int length)
{
    // The smallest image a record makes: the fixed part and the end of the caller table.
    constexpr int kShortest = kDataAreaAt + 2;
    if (length < kShortest || length > kMaxLength)
        return QStringLiteral("イメージの長さ（%1 バイト）が %2 から %3 バイトの範囲にありません。")
            .arg(length)
            .arg(kShortest)
            .arg(kMaxLength);
    const auto word = [&](int index) { return image[static_cast<size_t>(index)] | (image[static_cast<size_t>(index) + 1] << 8); };
    const auto outside = [&](const FieldName &what, int offset) {
        return QStringLiteral("%1 のアドレス %2 がイメージの長さ（%3 バイト）の外にあります。")
            .arg(what.text())
            .arg(offset)
            .arg(length);
    };
    // A string must start in the data area and end, with its end nibble, before the length.
    const auto stringInside = [&](int offset, int maxBytes) {
        if (offset < kDataAreaAt || offset >= length)
            return false;
        const std::optional<QByteArray> bytes = TerminatedBytesAt(image, offset, qMin(maxBytes, length - offset));
        if (!bytes || bytes->isEmpty())
            return false;
        // A search cut short by the length also returns bytes, so the last one is tested again.
        // Without an end nibble, only a string that fills maxBytes passes.
        const quint8 last = static_cast<quint8>(bytes->back());
        return (last >> 4) == kEndNibble || (last & 0x0F) == kEndNibble || bytes->size() == maxBytes;
    };
    struct Offset
    {
        int at;
        FieldName what;
    };
    QList<Offset> offsets{{kSikibetuAt, FieldName{u"識別コード"}}};
    for (int i = 1; i <= 12; ++i)
        offsets.append({kMessageAt + 2 * (i - 1), FieldName{u"メッセージ", i}});
    for (int i = 1; i <= 6; ++i)
        offsets.append({kCenterAt + 2 * (i - 1), FieldName{u"通報先", i, u"の手順"}});
    for (const Offset &o : std::as_const(offsets)) {
        const int offset = word(o.at);
        if (offset > 0 && !stringInside(offset, kMaxLength))
            return outside(o.what, offset);
    }
    const int table = word(kRecTableAt);
    if (table == 0)
        return QString();
    if (table < kDataAreaAt || table + 1 >= length)
        return outside(FieldName{u"認証用電話番号の表"}, table);
    for (int k = 1; k <= 6; ++k) {
        const FieldName what{u"認証用電話番号", k};
        // Entry k takes the two bytes before table + 2 * k. With a table at 500 and a length of
        // 504, entry 2 just fits and entry 3 is refused at address 504.
        if (table + 2 * k > length)
            return outside(what, table + 2 * (k - 1));
        const int offset = word(table + 2 * (k - 1));
        if (offset == 0)
            break;
        if (!stringInside(offset, kDialFieldSize))
            return outside(what, offset);
    }
    return QString();
}

// The strings go first because only they can fail; the fixed part is untouched after a failure,
// but some strings may have been replaced. The error pointer may be null.
bool ReadEepromImage(EepromView image, DeviceSettings &settings, ImageError *error)
{
    ImageCursor in(image, error);
    if (!readStrings(in, settings))
        return false;
    readFixedPart(in, settings);
    return true;
}

bool ReadEepromImageReported(EepromView image, DeviceSettings &record)
{
    ImageError error;
    if (ReadEepromImage(image, record, &error))
        return true;
    ReportImageError(error, QStringLiteral("mdlCV6FileIO."));
    return false;
}

// Fills the global record directly and turns the outcome into 0 for success or -1 for a failure
// that has already been reported.
qint16 ReadOutsideEEPROMData(EepromView image)
{
    return ReadEepromImageReported(image, G_Settings) ? 0 : -1;
}
