// Dial symbols: the 4-bit codes the device stores for everything it dials or sends, the two ways
// a symbol string is packed into bytes, the checks on telephone numbers and the steps of a
// procedure string.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

class CStringList;

// A telephone or caller number as the device stores it: 13 bytes, two symbols a byte.
constexpr int kDialFieldSize = 13;
using DialField = std::array<quint8, kDialFieldSize>;

// The longest telephone number the device can dial (12 bytes of the image).
constexpr int kMaxTelNumberLength = 24;

// The nibble that ends a packed string; also the code of every character without one.
constexpr quint8 kEndNibble = 0xF;

// "0"-"9" -> 0-9, "*" 0xA, "#" 0xB, "," 0xC, "D" 0xD, "E" 0xE, anything else 0xF.
quint8 DialCharToNibble(QChar c);

// Terminated form: two symbols a byte, first symbol in the high nibble; an odd count ends with
// an 0xF low nibble, an even count (zero included) with an extra 0xFF byte. n symbols take
// n / 2 + 1 bytes.
QByteArray PackDialString(const QString &symbols);

// Fixed form: the field is set to 0xFF, then the first 26 symbols are packed from its first
// byte; no extra end byte is added, so 26 symbols fill the field with no end nibble at all.
void PackDialDigits(DialField &field, const QString &text);

// Two upper-case hexadecimal digits: 0x0F -> "0F".
QString ByteToHex(quint8 byte);
// The symbols of packed bytes written as hexadecimal digits: "A" -> "*", "B" -> "#",
// "C" -> ","; "F" ends the string; other digits ("0"-"9", "D", "E") are copied.
QString HexToDialString(const QString &hex);
// The dial symbols of packed bytes, up to the first end nibble (ByteToHex, then HexToDialString).
QString UnpackDialString(const QByteArray &bytes);

// Not empty, and only "0"-"9", "#", "*" and ",".
bool IsDialString(const QString &text);
// A dial string of at most 24 symbols.
bool IsValidTelNumber(const QString &text);
// The text with every character other than "0"-"9" removed.
QString ExtractDigits(const QString &text);

// Clears the list and fills it with the steps of a procedure string, each one entry:
// "A" + symbols to dial, "T" + seconds to wait, or one of "N" (go on line), "O" (wait for the
// line), "R" (wait for ringing), "F" (hang up), "M" (send the message), "S" (send the
// destination's number). Scanning ends at "F" or at the end of the text.
void ParseProcedure(CStringList &steps, const QString &text);
