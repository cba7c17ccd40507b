// Code page 932 through the system's converter (Cp932System.h): Microsoft's table, where 0x8160
// is U+FF5E, 0x817C is U+FF0D, 0x815F is U+FF3C, and the NEC and IBM extension rows are mapped.
// Qt's own Shift-JIS codec differs from Windows in the control bytes and in what it substitutes,
// so every text file of the program goes through here.
#include "Cp932.h"

#include "Cp932System.h"

#include <atomic>

namespace cp932 {
namespace {

constexpr char16_t kDefaultChar = u'\u30FB';

// Each character and each byte pair is converted by the system once, on first use, and the answer
// is kept: the readers convert every character of every file and image one at a time, and a call
// into the system's converter costs far more than the lookup. 0 in a table means "not asked yet"; threads that
// race on an entry store the same answer.
constexpr quint32 kNoCode = 0x20000;

// Per UTF-16 unit (surrogates excepted): its code + 1, or kNoCode.
std::atomic<quint32> g_codeOfUnit[0x10000];

// Per byte: the character + 1 of a one-byte character, kLeadByte for the first byte of a pair,
// kNoCode for a byte that never decodes.
constexpr quint32 kLeadByte = 0x30000;
std::atomic<quint32> g_unitOfByte[0x100];
// Per pair (first byte * 256 + second) of a lead byte: the character + 1, or kNoCode.
std::atomic<quint32> g_unitOfPair[0x10000];

quint32 askEncode(char16_t unit)
{
    unsigned char code[2];
    switch (cp932sys::encodeUnit(unit, code)) {
    case 1:
        return code[0] + 1u;
    case 2:
        return ((code[0] << 8) | code[1]) + 1u;
    default:
        return kNoCode;
    }
}

quint32 codeEntry(char16_t unit)
{
    std::atomic<quint32> &entry = g_codeOfUnit[unit];
    quint32 value = entry.load(std::memory_order_relaxed);
    if (value == 0) {
        value = askEncode(unit);
        entry.store(value, std::memory_order_relaxed);
    }
    return value;
}

// The one UTF-16 unit of a whole conversion of the bytes, or kNoCode; lead is set when the
// bytes stop in the middle of a character.
quint32 askDecode(const unsigned char *bytes, size_t size, bool *lead)
{
    char16_t unit = 0;
    const cp932sys::Decoded decoded = cp932sys::decodeBytes(bytes, size, unit);
    if (lead)
        *lead = decoded == cp932sys::Decoded::Incomplete;
    return decoded == cp932sys::Decoded::Unit ? unit + 1u : kNoCode;
}

quint32 byteEntry(unsigned char byte)
{
    std::atomic<quint32> &entry = g_unitOfByte[byte];
    quint32 value = entry.load(std::memory_order_relaxed);
    if (value == 0) {
        const unsigned char source[1] = {byte};
        bool lead = false;
        value = askDecode(source, 1, &lead);
        if (lead)
            value = kLeadByte;
        entry.store(value, std::memory_order_relaxed);
    }
    return value;
}

quint32 pairEntry(unsigned char first, unsigned char second)
{
    std::atomic<quint32> &entry = g_unitOfPair[first * 256u + second];
    quint32 value = entry.load(std::memory_order_relaxed);
    if (value == 0) {
        const unsigned char source[2] = {first, second};
        value = askDecode(source, 2, nullptr);
        entry.store(value, std::memory_order_relaxed);
    }
    return value;
}

} // namespace

void appendEncoded(QStringView text, QByteArray &out)
{
    const qsizetype start = out.size();
    // At most two bytes for each unit.
    out.resize(start + text.size() * 2);
    char *const begin = out.data();
    char *to = begin + start;
    // Raw pointers in the loops: they run for every character of every file.
    const char16_t *const from = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = from[i];
        // The code page keeps ASCII as it is.
        if (unit < 0x80) {
            *to++ = static_cast<char>(unit);
            continue;
        }
        if (QChar::isSurrogate(unit)) {
            // Code page 932 has nothing outside the basic plane: a pair is one "?", and so is a
            // half of one standing alone.
            *to++ = '?';
            if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(from[i + 1]))
                ++i;
            continue;
        }
        const quint32 entry = codeEntry(unit);
        if (entry == kNoCode) {
            *to++ = '?';
            continue;
        }
        const quint32 code = entry - 1;
        if (code > 0xFF)
            *to++ = static_cast<char>(code >> 8);
        *to++ = static_cast<char>(code & 0xFF);
    }
    out.resize(to - begin);
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    appendEncoded(text, out);
    return out;
}

QString decode(QByteArrayView bytes)
{
    // At most one unit for each byte.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *const begin = out.data();
    QChar *to = begin;
    const auto *const from = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = from[i];
        if (byte < 0x80) {
            *to++ = QChar(byte);
            continue;
        }
        quint32 entry = byteEntry(byte);
        if (entry == kLeadByte) {
            // A first byte whose second cannot follow it (or is missing) is the default character
            // alone; the next byte starts afresh.
            entry = i + 1 < size ? pairEntry(byte, from[i + 1]) : kNoCode;
            if (entry != kNoCode)
                ++i;
        }
        *to++ = entry == kNoCode ? QChar(kDefaultChar) : QChar(static_cast<char16_t>(entry - 1));
    }
    out.resize(to - begin);
    return out;
}

QChar decodeByte(unsigned char byte)
{
    if (byte < 0x80)
        return QChar(byte);
    const quint32 entry = byteEntry(byte);
    return entry == kNoCode || entry == kLeadByte ? QChar(kDefaultChar)
                                                  : QChar(static_cast<char16_t>(entry - 1));
}

bool isAvailable()
{
    if (!cp932sys::available())
        return false;
    // あ, and the full-width tilde that Microsoft's table has where Shift-JIS has the wave dash.
    const QString probe = QStringLiteral("\u3042\uFF5E");
    const QByteArray expected("\x82\xA0\x81\x60");
    return encode(probe) == expected && decode(expected) == probe;
}

bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

int charCode(QChar ch)
{
    if (ch.isSurrogate())
        return -1;
    const quint32 entry = codeEntry(ch.unicode());
    return entry == kNoCode ? -1 : static_cast<int>(entry - 1);
}

bool isSingleByte(QChar ch)
{
    const int code = charCode(ch);
    return code >= 0 && code <= 0xFF;
}

} // namespace cp932
