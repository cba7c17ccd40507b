// Code page 932 (Shift-JIS as Windows defines it): conversion between text and bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cp932 {

// Bytes of the text; a character the code page cannot represent becomes "?", as Windows does.
QByteArray encode(const QString &text);
// The same, added to the end of out.
void appendEncoded(QStringView text, QByteArray &out);

// Text of the bytes; a byte sequence that does not decode becomes U+30FB, the code page's
// default character, and decoding goes on with the next byte.
QString decode(QByteArrayView bytes);
// The character of one byte on its own, as decode gives it (a lead byte alone is U+30FB).
QChar decodeByte(unsigned char byte);

// True when the system converts code page 932 as Windows does (its converter exists and maps
// the characters in which Microsoft's table differs from plain Shift-JIS). Without it every file
// would be written as "?".
bool isAvailable();

// True for the first byte of a two-byte character (0x81-0x9F, 0xE0-0xFC).
bool isLeadByte(unsigned char byte);

// The character's code: 0x00-0xFF for a one-byte character, 0x8140-0xFCFC for a two-byte one,
// -1 when the code page cannot represent it.
int charCode(QChar ch);

// True when the character is represented by a single byte (ASCII and half-width katakana).
bool isSingleByte(QChar ch);

} // namespace cp932
