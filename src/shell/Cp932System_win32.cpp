// Code page 932 through Windows itself. No best-fit mapping and no default character: a character
// the code page lacks is reported, so the program substitutes as it does on every system. The few
// characters Windows writes as a look-alike one (the minus sign as the full-width hyphen-minus,
// the wave dash as the full-width tilde, ...) are written so here too, from the table below, and
// so are on Linux, where iconv's table holds the same nine.
#include "Cp932System.h"

#include <windows.h>

namespace cp932sys {
namespace {
constexpr UINT kCodePage = 932;

struct OneWay
{
    char16_t unit;
    unsigned char code[2];
    int size;
};

// Written as another character, read back as that one.
constexpr OneWay kOneWay[] = {
    {u'\u00A2', {0x81, 0x91}, 2}, // cent sign: full-width cent sign
    {u'\u00A3', {0x81, 0x92}, 2}, // pound sign: full-width pound sign
    {u'\u00A5', {0x5C, 0x00}, 1}, // yen sign: the byte 5C
    {u'\u00AC', {0x81, 0xCA}, 2}, // not sign: full-width not sign
    {u'\u2014', {0x81, 0x5C}, 2}, // em dash: horizontal bar
    {u'\u2016', {0x81, 0x61}, 2}, // double vertical line: parallel to
    {u'\u203E', {0x7E, 0x00}, 1}, // overline: the byte 7E
    {u'\u2212', {0x81, 0x7C}, 2}, // minus sign: full-width hyphen-minus
    {u'\u301C', {0x81, 0x60}, 2}, // wave dash: full-width tilde
};

// Bytes Windows reads as a control or private character though the code page has none there.
bool isUnassignedByte(unsigned char byte)
{
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

int encodeOneWay(char16_t unit, unsigned char (&code)[2])
{
    for (const OneWay &entry : kOneWay) {
        if (entry.unit == unit) {
            code[0] = entry.code[0];
            code[1] = entry.code[1];
            return entry.size;
        }
    }
    return 0;
}

} // namespace

bool available()
{
    CPINFO info;
    return GetCPInfo(kCodePage, &info) != 0;
}

int encodeUnit(char16_t unit, unsigned char (&code)[2])
{
    // A lone surrogate has no code.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return 0;
    const wchar_t source = static_cast<wchar_t>(unit);
    char target[2];
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &source, 1, target,
                                            sizeof target, nullptr, &usedDefault);
    if (usedDefault || (written != 1 && written != 2))
        return encodeOneWay(unit, code);
    if (written == 1 && isUnassignedByte(static_cast<unsigned char>(target[0])))
        return 0;
    code[0] = static_cast<unsigned char>(target[0]);
    code[1] = static_cast<unsigned char>(target[1]);
    return written;
}

Decoded decodeBytes(const unsigned char *bytes, std::size_t size, char16_t &unit)
{
    if (size >= 1 && isUnassignedByte(bytes[0]))
        return Decoded::Invalid;
    if (size == 1 && IsDBCSLeadByteEx(kCodePage, bytes[0]))
        return Decoded::Incomplete;
    wchar_t target[2];
    const int written = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char *>(bytes),
                                            static_cast<int>(size), target, 2);
    if (written != 1)
        return Decoded::Invalid;
    unit = static_cast<char16_t>(target[0]);
    return Decoded::Unit;
}

} // namespace cp932sys
