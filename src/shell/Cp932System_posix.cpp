// Code page 932 through glibc's iconv, whose "CP932" table is Microsoft's.
#include "Cp932System.h"

#include <cerrno>
#include <iconv.h>

namespace cp932sys {
namespace {

class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // One conversion of the whole input into at most four bytes: the bytes written, or -1 with
    // the reason (EILSEQ: the input does not convert; EINVAL: it stops inside a character).
    int convertSmall(const void *source, std::size_t size, unsigned char (&target)[4], int *reason)
    {
        if (!valid()) {
            *reason = EILSEQ;
            return -1;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *in = static_cast<char *>(const_cast<void *>(source));
        std::size_t inLeft = size;
        char *outPtr = reinterpret_cast<char *>(target);
        std::size_t outLeft = sizeof target;
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            *reason = errno;
            return -1;
        }
        return static_cast<int>(outPtr - reinterpret_cast<char *>(target));
    }

private:
    iconv_t m_cd;
};

Converter &toCp932()
{
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

Converter &fromCp932()
{
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

} // namespace

bool available()
{
    return toCp932().valid() && fromCp932().valid();
}

int encodeUnit(char16_t unit, unsigned char (&code)[2])
{
    // UTF-16LE whatever the machine's byte order.
    const unsigned char source[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
    unsigned char target[4];
    int reason = 0;
    const int written = toCp932().convertSmall(source, 2, target, &reason);
    if (written != 1 && written != 2)
        return 0;
    code[0] = target[0];
    code[1] = target[1];
    return written;
}

Decoded decodeBytes(const unsigned char *bytes, std::size_t size, char16_t &unit)
{
    unsigned char target[4];
    int reason = 0;
    const int written = fromCp932().convertSmall(bytes, size, target, &reason);
    if (written < 0 && reason == EINVAL)
        return Decoded::Incomplete;
    if (written != 2)
        return Decoded::Invalid;
    unit = static_cast<char16_t>(target[0] | (target[1] << 8));
    return Decoded::Unit;
}

} // namespace cp932sys
