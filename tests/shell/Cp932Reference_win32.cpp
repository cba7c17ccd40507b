// On Windows the reference is the table the Linux tests hold against iconv.
#include "Cp932Reference.h"
#include "Cp932Table.h"

namespace cp932ref {

QByteArray encoded(char16_t unit)
{
    // A missing entry falls back to "?", so the result alone does not tell an unmapped unit from a
    // real question mark.
    return Cp932Table::instance().encode.value(unit, QByteArray("?"));
}

QString decodedWhole(const QByteArray &bytes)
{
    const auto &decode = Cp932Table::instance().decode;
    QString out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const auto one = decode.constFind(bytes.mid(at, 1)); one != decode.constEnd()) {
            out.append(QChar(*one));
            at += 1;
        } else if (const auto two = decode.constFind(bytes.mid(at, 2)); at + 1 < bytes.size() && two != decode.constEnd()) {
            out.append(QChar(*two));
            at += 2;
        } else {
            // Only one byte is consumed, so the next is read afresh: 82 0D 7A gives U+30FB, a
            // carriage return and "z".
            out.append(QChar(u'\u30FB'));
            at += 1;
        }
    }
    return out;
}

} // namespace cp932ref
