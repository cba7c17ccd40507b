// Code page 932 through Windows itself. No best-fit mapping and no default character: a character
// the code page lacks is reported, so the program substitutes as it does on every system.
#include "Cp932System.h"

#include <windows.h>

namespace cp932sys {
namespace {
constexpr UINT kCodePage = 932;
}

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
        return 0;
    code[0] = static_cast<unsigned char>(target[0]);
    code[1] = static_cast<unsigned char>(target[1]);
    return written;
}

Decoded decodeBytes(const unsigned char *bytes, std::size_t size, char16_t &unit)
{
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
