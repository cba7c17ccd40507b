// What the system's own converter of code page 932 makes of a text, for the conversion tests to
// hold the program's conversion against: glibc's iconv on Linux; on Windows the table
// cp932-table.txt, which the Linux tests hold against iconv, so both systems convert alike.
#pragma once

#include <QByteArray>
#include <QString>

namespace cp932ref {

// The bytes of one character, "?" when the code page has none.
QByteArray encoded(char16_t unit);

// A whole text converted in one go: each sequence that is no character becomes one U+30FB and
// the conversion goes on at the next byte.
QString decodedWhole(const QByteArray &bytes);

} // namespace cp932ref
