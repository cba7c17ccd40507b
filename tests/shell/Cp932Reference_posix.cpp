// On Linux the reference is glibc's iconv itself; the table the Windows tests use is held
// against it here.
#include "Cp932Reference.h"
#include "Cp932Table.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace cp932ref {

QString decodedWhole(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    QString out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        char *in = const_cast<char *>(bytes.constData()) + at;
        size_t inLeft = static_cast<size_t>(bytes.size() - at);
        char16_t buffer[64];
        char *outPtr = reinterpret_cast<char *>(buffer);
        size_t outLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar *>(buffer), (outPtr - reinterpret_cast<char *>(buffer)) / 2);
        at = bytes.size() - static_cast<qsizetype>(inLeft);
        if (rc == static_cast<size_t>(-1)) {
            out.append(QChar(u'\u30FB'));
            ++at;
        }
    }
    iconv_close(cd);
    return out;
}

QByteArray encoded(char16_t unit)
{
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    char *in = reinterpret_cast<char *>(&unit);
    size_t inLeft = 2;
    char buffer[8];
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return rc == static_cast<size_t>(-1) ? QByteArray("?") : QByteArray(buffer, outPtr - buffer);
}

} // namespace cp932ref

namespace {

// The table the Windows build is tested against says what iconv says, for every character and
// every sequence of one or two bytes.
TEST(Cp932Table, holdsWhatIconvConverts)
{
    const Cp932Table &table = Cp932Table::instance();
    ASSERT_FALSE(table.encode.isEmpty());
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        if (QChar::isSurrogate(static_cast<char32_t>(unit)))
            continue;
        const QByteArray expected = cp932ref::encoded(static_cast<char16_t>(unit));
        const bool encodes = expected != "?" || unit == u'?';
        ASSERT_EQ(table.encode.value(static_cast<char16_t>(unit), QByteArray("?")), encodes ? expected : "?")
            << "U+" << QString::number(unit, 16).toStdString();
    }
    for (int first = 0; first <= 0xFF; ++first) {
        for (int second = -1; second <= 0xFF; ++second) {
            QByteArray bytes(1, static_cast<char>(first));
            if (second >= 0)
                bytes.append(static_cast<char>(second));
            const QString whole = cp932ref::decodedWhole(bytes);
            // A sequence is one character when iconv reads it as one without a substitute.
            const bool oneCharacter = whole.size() == 1 && (whole != QStringLiteral("\u30FB") || bytes == "\x81\x45");
            const auto found = table.decode.constFind(bytes);
            if (oneCharacter)
                ASSERT_TRUE(found != table.decode.constEnd() && QString(QChar(*found)) == whole) << bytes.toHex().toStdString();
            else
                ASSERT_TRUE(found == table.decode.constEnd()) << bytes.toHex().toStdString();
        }
    }
}

} // namespace
