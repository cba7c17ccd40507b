/*
 * Converts dial symbols to packed nibbles and back, checks numbers, and splits procedure strings
 * into steps. Both packing functions take their codes from DialCharToNibble, and UnpackDialString
 * reverses them up to the first end nibble. ParseProcedure works on the symbol text itself, where
 * "D" introduces a two-character command.
 */
#include "DialString.h"

#include "CStringList.h"

#include <algorithm>

namespace {

// An explicit range, because QChar::isDigit also accepts full-width digits.
bool isHalfWidthDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "D" and "E" have nibbles too but are not accepted here, so a telephone number cannot contain
// them.
bool isDialSymbol(QChar c)
{
    return isHalfWidthDigit(c) || c == u'#' || c == u'*' || c == u',';
}

quint8 pair(quint8 high, quint8 low)
{
    return static_cast<quint8>((high << 4) | low);
}

} // namespace

quint8 DialCharToNibble(QChar c)
{
    if (isHalfWidthDigit(c))
        return static_cast<quint8>(c.unicode() - u'0');
    switch (c.unicode()) {
    case u'*':
        return 0xA;
    case u'#':
        return 0xB;
    case u',':
        return 0xC;
    case u'D':
        return 0xD;
    case u'E':
        return 0xE;
    default:
        // Such a character cuts the string when it is read back: "1A2" packs to 1F 2F, which
        // unpacks to "1".
        return kEndNibble;
    }
}

QByteArray PackDialString(const QString &symbols)
{
    QByteArray out;
    out.reserve(symbols.size() / 2 + 1);
    qsizetype i = 0;
    for (; i + 1 < symbols.size(); i += 2)
        out.append(static_cast<char>(pair(DialCharToNibble(symbols[i]), DialCharToNibble(symbols[i + 1]))));
    // "123" gives 12 3F, and "12" gives 12 FF. An empty string gives the single byte FF.
    if (i < symbols.size())
        out.append(static_cast<char>(pair(DialCharToNibble(symbols[i]), kEndNibble)));
    else
        out.append(static_cast<char>(0xFF));
    return out;
}

void PackDialDigits(DialField &field, const QString &text)
{
    field.fill(0xFF);
    const qsizetype count = std::min<qsizetype>(text.size(), 2 * kDialFieldSize);
    for (qsizetype i = 0; i < count; ++i) {
        quint8 &byte = field[static_cast<size_t>(i / 2)];
        const quint8 nibble = DialCharToNibble(text[i]);
        // An even position writes the high nibble and puts the end nibble below it; the next one
        // keeps the high nibble and replaces the low. "123" becomes 1F, 12, then 3F in the second
        // byte.
        byte = (i % 2 == 0) ? pair(nibble, kEndNibble) : pair(byte >> 4, nibble);
    }
}

QString ByteToHex(quint8 byte)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const QChar pair[2] = {QChar(kDigits[byte >> 4]), QChar(kDigits[byte & 0x0F])};
    // The length is passed because the array has no terminating zero.
    return QString(pair, 2);
}

QString HexToDialString(const QString &hex)
{
    QString out;
    out.reserve(hex.size());
    for (const QChar c : hex) {
        if (c == u'F')
            break;
        if (c == u'A')
            out.append(u'*');
        else if (c == u'B')
            out.append(u'#');
        else if (c == u'C')
            out.append(u',');
        else
            out.append(c);
    }
    return out;
}

QString UnpackDialString(const QByteArray &bytes)
{
    // The symbols of HexToDialString, nibble by nibble; F ends the string.
    static constexpr char16_t kSymbols[] = u"0123456789*#,DE";
    QString out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // char may be signed, and shifting a negative value would give a negative index for bytes
        // from 0x80 on.
        const auto b = static_cast<quint8>(byte);
        for (const int nibble : {b >> 4, b & 0x0F}) {
            // Must come before the lookup, as the table has symbols for 0 to 14 only.
            if (nibble == 0x0F)
                return out;
            out.append(QChar(kSymbols[nibble]));
        }
    }
    return out;
}

bool IsDialString(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDialSymbol);
}

bool IsValidTelNumber(const QString &text)
{
    return IsDialString(text) && text.size() <= kMaxTelNumberLength;
}

QString ExtractDigits(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (isHalfWidthDigit(c))
            out.append(c);
    }
    return out;
}

void ParseProcedure(CStringList &steps, const QString &text)
{
    steps.Clear();
    QString run;  // symbols to dial, not yet added
    int wait = 0; // seconds to wait, not yet added

    // At most one of run and wait is pending at a time: a wait command flushes the run, and a dial
    // symbol flushes the wait. Steps therefore keep the order of the text.
    const auto flushRun = [&] {
        if (!run.isEmpty()) {
            steps.Add(QLatin1Char('A') + run);
            run.clear();
        }
    };
    // Leaves wait as it is, so a caller that goes on scanning must set it to 0.
    const auto flushWait = [&] {
        if (wait != 0)
            steps.Add(QLatin1Char('T') + QString::number(wait));
    };

    for (qsizetype p = 0; p < text.size(); ++p) {
        const QChar c = text[p];
        if (c == u'D') {
            const QChar command = p + 1 < text.size() ? text[p + 1] : QChar();
            // The character after "D" is consumed whatever it is. An unlisted command such as D3
            // adds no step and flushes nothing, so "1D32" gives the one step "A12".
            ++p;
            if (command == u'0' || command == u'1' || command == u'2') {
                flushRun();
                // Waits in a row add up: "D1D009D4" gives "T6", "A09" and "N".
                wait += command == u'0' ? 1 : command == u'1' ? 5 : 10;
            } else if (command >= u'4' && command <= u'9') {
                flushWait();
                flushRun();
                // Indexed from command 4: D4 is "N", D5 "O", D6 "R", D7 "F", D8 "M" and D9 "S".
                static const char letters[] = "NORFMS";
                steps.Add(QString(QLatin1Char(letters[command.unicode() - u'4'])));
                wait = 0;
            }
        } else if (c == u'E') {
            continue;
        } else if (c == u'F') {
            break;
        } else if (isDialSymbol(c)) {
            flushWait();
            wait = 0;
            run.append(c);
        }
    }
    // Adds what is still pending when the text ends or an "F" stops the scan.
    flushWait();
    flushRun();
}
