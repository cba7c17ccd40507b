// Code page 932 through glibc's iconv, whose "CP932" table is Microsoft's: 0x8160 is U+FF5E,
// 0x817C is U+FF0D, 0x815F is U+FF3C, and the NEC and IBM extension rows are mapped. Qt's own
// Shift-JIS codec differs from Windows in the control bytes and in what it substitutes, so
// every text file of the program goes through here.
#include "Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace cp932 {
namespace {

constexpr char16_t kDefaultChar = u'\u30FB';

class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns false at the first sequence that does not convert,
    // with in/inLeft pointing at it. Output space is grown as needed.
    bool convert(char *&in, size_t &inLeft, QByteArray &out)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char buffer[256];
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                return false;
            }
        }
        return true;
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

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    char *in = utf16.data();
    size_t inLeft = static_cast<size_t>(utf16.size());
    Converter &conv = toCp932();
    while (inLeft > 0) {
        if (conv.convert(in, inLeft, out))
            break;
        // One character that code page 932 lacks: skip it (both halves of a surrogate pair).
        out.append('?');
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                                    (static_cast<unsigned char>(in[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4)
            skip = 4;
        in += skip;
        inLeft -= skip;
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 2);
    QByteArray copy = bytes;
    char *in = copy.data();
    size_t inLeft = static_cast<size_t>(copy.size());
    Converter &conv = fromCp932();
    while (inLeft > 0) {
        if (conv.convert(in, inLeft, out))
            break;
        out.append(static_cast<char>(kDefaultChar & 0xFF));
        out.append(static_cast<char>(kDefaultChar >> 8));
        ++in;
        --inLeft;
    }
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

bool isAvailable()
{
    if (!toCp932().valid() || !fromCp932().valid())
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
    const QByteArray bytes = encode(QString(ch));
    if (bytes == "?" && ch != u'?')
        return -1;
    if (bytes.size() == 1)
        return static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 2)
        return (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
    return -1;
}

bool isSingleByte(QChar ch)
{
    const int code = charCode(ch);
    return code >= 0 && code <= 0xFF;
}

} // namespace cp932
