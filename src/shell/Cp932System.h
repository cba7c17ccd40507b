// The system's own converter of code page 932, one character at a time: glibc's iconv ("CP932",
// Microsoft's table) on Linux, the code page itself on Windows. Cp932.h builds the program's
// conversions on it and keeps every answer.
#pragma once

#include <cstddef>

namespace cp932sys {

// True when the converter exists on this system.
bool available();

// The code of one UTF-16 unit: the number of bytes written to code (1 or 2), or 0 when the code
// page has no character for it (nothing is substituted).
int encodeUnit(char16_t unit, unsigned char (&code)[2]);

enum class Decoded
{
    Unit,       // the bytes are one character, in unit
    Incomplete, // the bytes stop inside a character (a lead byte alone)
    Invalid,    // the bytes are no character of the code page
};

// The character of one or two bytes, taken as a whole.
Decoded decodeBytes(const unsigned char *bytes, std::size_t size, char16_t &unit);

} // namespace cp932sys
