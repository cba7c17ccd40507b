#include "MessageCode.h"

#include "Cp932.h"

#include <array>
#include <optional>

namespace {

// Shift_JIS codes the device does not write as kuten: rows 9-15, rows 85-94, and the
// user-defined and vendor rows beyond row 94.
constexpr struct
{
    int first;
    int last;
} kExcludedRanges[] = {{0x8540, 0x889E}, {0xEB40, 0xEFFC}, {0xF040, 0xFCFC}};

constexpr QChar kSubstitute = QChar(0x30FB); // code page 932's default character, also "・"
constexpr int kMiddleDotCode = 0x8145;

int twoByteCode(QChar c)
{
    const int code = cp932::charCode(c);
    return code > 0xFF ? code : 0;
}

// JIS X 0208 code of a two-byte code page 932 code (lead byte h, trail byte l).
int jisOfShiftJisCode(int code)
{
    if (code == 0)
        return 0;
    const int h = code >> 8;
    const int l = code & 0xFF;
    int high = (h < 0xA0 ? h - 0x70 : h - 0xB0) * 2;
    if (l < 0x9F)
        high -= 1;
    int low;
    if (l <= 0x7F)
        low = l - 0x1F;
    else if (l < 0x9F)
        low = l - 0x20;
    else
        low = l - 0x7E;
    return high * 256 + low;
}

bool isExcludedCode(int code)
{
    for (const auto &range : kExcludedRanges) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits at [from, from + count) of the text; false when the text is shorter.
bool digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    return true;
}

QByteArray twoBytes(int code)
{
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(code >> 8);
    bytes[1] = static_cast<char>(code & 0xFF);
    return bytes;
}

int shiftJisCodeOfJis(int jis)
{
    const int a = (jis >> 8) & 0xFF;
    const int b = jis & 0xFF;
    const int lead = (a + 1) / 2 + (a < 0x5F ? 0x70 : 0xB0);
    int trail;
    if (a % 2 == 0)
        trail = b + 0x7E;
    else
        trail = b < 0x60 ? b + 0x1F : b + 0x20;
    if (lead > 0xFF || trail > 0xFF)
        return -1;
    return lead * 256 + trail;
}

// The character of four kuten digits, when they name a row and cell that code page 932 defines.
// Digits that name no character (row or cell 00 or above 94, an empty cell) are kept by the
// caller as they stand, so a technician can still see what the device holds.
std::optional<QChar> kutenCharacterUncached(const QString &digits)
{
    const int code = shiftJisCodeOfJis(KutenToJis(digits));
    const QString text = cp932::decode(twoBytes(code));
    if (text.size() != 1 || (text[0] == kSubstitute && code != kMiddleDotCode))
        return std::nullopt;
    return text[0];
}

std::optional<QChar> kutenCharacter(QStringView digits)
{
    // Four digits, checked by the caller.
    const auto number = [&](qsizetype at) {
        return (digits[at].unicode() - u'0') * 10 + (digits[at + 1].unicode() - u'0');
    };
    const int row = number(0);
    const int cell = number(2);
    if (row < 1 || row > 94 || cell < 1 || cell > 94)
        return std::nullopt;
    // The 94 × 94 characters are worked out once, through the code page, on first use; 0 marks a
    // code without a character.
    static const std::array<char16_t, 94 * 94> table = [] {
        std::array<char16_t, 94 * 94> t{};
        for (int r = 1; r <= 94; ++r) {
            for (int c = 1; c <= 94; ++c) {
                const QString digits =
                    QStringLiteral("%1%2").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
                if (const std::optional<QChar> ch = kutenCharacterUncached(digits))
                    t[static_cast<size_t>((r - 1) * 94 + (c - 1))] = ch->unicode();
            }
        }
        return t;
    }();
    const char16_t ch = table[static_cast<size_t>((row - 1) * 94 + (cell - 1))];
    if (ch == 0)
        return std::nullopt;
    return QChar(ch);
}

// The punctuation the device writes as "*" and one digit.
QChar markOf(QChar digit)
{
    switch (digit.unicode()) {
    case u'2':
        return u'-';
    case u'4':
        return u'(';
    case u'6':
        return u')';
    case u'8':
        return u' ';
    default:
        return QChar();
    }
}

QString findCode(QChar c, QString *display, const CStringList &codeList, const CStringList &charList)
{
    const qint32 index = codeList.IndexOf(QString(c));
    if (index < 0)
        return QString();
    const QString code = codeList.GetObject(index).toString();
    if (display) {
        const qint32 charIndex = charList.IndexOf(code);
        *display = charIndex < 0 ? QString() : charList.GetObject(charIndex).toString();
    }
    return code;
}

} // namespace

bool IsWideChar(QChar c)
{
    const int code = twoByteCode(c);
    return code != 0 && cp932::isLeadByte(static_cast<unsigned char>(code >> 8));
}

int SjisToJis(QChar c)
{
    return jisOfShiftJisCode(twoByteCode(c));
}

QChar JisToSjis(int jis)
{
    const int code = shiftJisCodeOfJis(jis);
    if (code < 0)
        return kSubstitute;
    const QString text = cp932::decode(twoBytes(code));
    return text.size() == 1 ? text[0] : kSubstitute;
}

QString JisToKuten(int jis)
{
    // Two digits of each: the value's last two, a one-digit value with a leading zero.
    const auto twoDigits = [](int value, char16_t *to) {
        if (value >= 0 && value <= 99) {
            to[0] = char16_t(u'0' + value / 10);
            to[1] = char16_t(u'0' + value % 10);
            return;
        }
        const QString text = QString::number(value).right(2);
        to[0] = text[0].unicode();
        to[1] = text[1].unicode();
    };
    char16_t digits[4];
    twoDigits(((jis >> 8) & 0xFF) - 32, digits);
    twoDigits((jis & 0xFF) - 32, digits + 2);
    return QString(reinterpret_cast<const QChar *>(digits), 4);
}

int KutenToJis(const QString &kuten)
{
    const int row = kuten.left(2).toInt();
    const int cell = kuten.mid(2, 2).toInt();
    return row * 256 + cell + 0x2020;
}

bool IsOutsideKutenSet(QChar c)
{
    return isExcludedCode(twoByteCode(c));
}

bool IsAllDigits(const QString &text)
{
    return digitsAt(text, 0, text.size());
}

QString GetKutenCode(QChar c)
{
    // The code is looked up once: this runs for every character of every message.
    const int code = twoByteCode(c);
    if (code == 0 || !cp932::isLeadByte(static_cast<unsigned char>(code >> 8)) || isExcludedCode(code))
        return QString();
    return JisToKuten(jisOfShiftJisCode(code));
}

QString FindFreeCode(QChar c, QString *display, const CodeTables &tables)
{
    return findCode(c, display, tables.freeMsgCode, tables.freeMsgChar);
}

QString FindExtFreeCode(QChar c, QString *display, const CodeTables &tables)
{
    return findCode(c, display, tables.extMsgCode, tables.extMsgChar);
}

bool CanEncodeMessage(const QString &text, bool freeMessage, bool extFreeMessage, bool kutenCode,
                      const CodeTables &tables)
{
    for (const QChar c : text) {
        const bool writable = (kutenCode && !GetKutenCode(c).isEmpty()) ||
                              (extFreeMessage && !FindExtFreeCode(c, nullptr, tables).isEmpty()) ||
                              (freeMessage && !FindFreeCode(c, nullptr, tables).isEmpty());
        if (!writable)
            return false;
    }
    return true;
}

QString EncodeMessage(const QString &text, bool freeMessage, bool extFreeMessage, bool kutenCode,
                      const CodeTables &tables)
{
    enum class Run
    {
        None,
        Extended,
        Free
    };
    Run run = Run::None;
    QString out;
    for (const QChar c : text) {
        if (kutenCode) {
            const QString kuten = GetKutenCode(c);
            if (!kuten.isEmpty()) {
                out += QLatin1Char('#') + kuten;
                run = Run::None;
                continue;
            }
        }
        if (extFreeMessage) {
            const QString code = FindExtFreeCode(c, nullptr, tables);
            if (!code.isEmpty()) {
                if (run != Run::Extended)
                    out += QLatin1String("*3*3");
                run = Run::Extended;
                out += code;
                continue;
            }
        }
        if (freeMessage) {
            const QString code = FindFreeCode(c, nullptr, tables);
            if (!code.isEmpty()) {
                if (run != Run::Free)
                    out += QLatin1String("*2*2");
                run = Run::Free;
                out += code;
                continue;
            }
        }
        // A character that cannot be written is left out; the run it stood in goes on.
    }
    return out;
}

QString DecodeMessage(const QString &code, const CodeTables &tables)
{
    const QStringView view(code);
    // Runs through every character of every message read from a device: one pair of digits is
    // looked up in a text of its own that is reused, not made anew.
    QString pairCode(2, QChar());
    const auto appendRun = [&](qsizetype &p, const CStringList &charList, QString &out) {
        p += 4;
        while (digitsAt(code, p, 2)) {
            pairCode[0] = code[p];
            pairCode[1] = code[p + 1];
            const qint32 index = charList.IndexOf(pairCode);
            out += index < 0 ? pairCode : charList.GetObject(index).toString();
            p += 2;
        }
    };

    QString out;
    out.reserve(code.size());
    qsizetype p = 0;
    while (p < code.size()) {
        const QChar c = code[p];
        if (c == u'#' && digitsAt(code, p + 1, 4)) {
            if (const std::optional<QChar> ch = kutenCharacter(view.sliced(p + 1, 4)))
                out += *ch;
            else
                out += view.sliced(p, 5);
            p += 5;
            continue;
        }
        if (c != u'*') {
            out += c;
            p += 1;
            continue;
        }
        const QStringView rest = view.sliced(p);
        if (rest.startsWith(QLatin1String("*2*2")) && digitsAt(code, p + 4, 2)) {
            appendRun(p, tables.freeMsgChar, out);
        } else if (rest.startsWith(QLatin1String("*3*3")) && digitsAt(code, p + 4, 2)) {
            appendRun(p, tables.extMsgChar, out);
        } else if (rest.startsWith(QLatin1String("*4*4")) && digitsAt(code, p + 4, 2)) {
            out += rest.first(6);
            p += 6;
        } else if (rest.startsWith(QLatin1String("*05")) && digitsAt(code, p + 3, 2)) {
            out += rest.first(5);
            p += 5;
        } else if (p + 1 < code.size() && !markOf(code[p + 1]).isNull()) {
            out += markOf(code[p + 1]);
            p += 2;
        } else {
            out += c;
            p += 1;
        }
    }
    return out;
}
