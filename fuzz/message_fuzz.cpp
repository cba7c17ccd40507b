// Decodes arbitrary code strings, and checks that encoding any text and decoding it again gives
// back exactly the characters that can be written.
#include "CodeTables.h"
#include "Cp932.h"
#include "MessageCode.h"

#include <cstdlib>

namespace {

void fillTables()
{
    CodeTables tables;
    PrepareCodeList(tables.freeMsgCode);
    PrepareCodeList(tables.freeMsgChar);
    PrepareCodeList(tables.extMsgCode);
    PrepareCodeList(tables.extMsgChar);
    // Each character its code's display form, so decoding gives back what was encoded.
    const QString free = QStringLiteral("ｱｲｳ1AZ) #*");
    for (int i = 0; i < free.size(); ++i) {
        AddCodeEntry(tables.freeMsgCode, tables.freeMsgChar, QString::number(10 + i),
                     QStringLiteral("\"%1 %1\"").arg(free[i]));
    }
    const QString extended = QStringLiteral("ｱ＊※");
    for (int i = 0; i < extended.size(); ++i) {
        AddCodeEntry(tables.extMsgCode, tables.extMsgChar, QString::number(50 + i),
                     QStringLiteral("%1 %1").arg(extended[i]));
    }
    // A code whose display form is no character of the table, as the device's tables have.
    AddCodeEntry(tables.freeMsgCode, tables.freeMsgChar, QStringLiteral("99"), QStringLiteral("ｶﾞ"));
    for (CStringList *list :
         {&tables.freeMsgCode, &tables.freeMsgChar, &tables.extMsgCode, &tables.extMsgChar})
        list->SetSorted(true);
    G_CodeTables = tables;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fillTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is read: code strings are ASCII, texts are anything.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const QString input = (data[0] & 1) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    const bool free = data[0] & 2;
    const bool extended = data[0] & 4;
    const bool kuten = data[0] & 8;

    const QString decoded = DecodeMessage(input);
    if (input.isEmpty() != decoded.isEmpty())
        std::abort();

    const QString code = EncodeMessage(input, free, extended, kuten);
    for (const QChar c : code) {
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'*' && c != u'#')
            std::abort();
    }
    // A character written as kuten comes back as the code page's character for its code: the
    // code page maps some characters one way only (U+00A2 to the full-width cent sign).
    QString writable;
    for (const QChar c : input) {
        if (kuten && !GetKutenCode(c).isEmpty())
            writable += cp932::decode(cp932::encode(QString(c)));
        else if (CanEncodeMessage(QString(c), free, extended, kuten))
            writable += c;
    }
    bool allWritable = true;
    for (const QChar c : input)
        allWritable = allWritable && CanEncodeMessage(QString(c), free, extended, kuten);
    if (CanEncodeMessage(input, free, extended, kuten) != allWritable)
        std::abort();
    if (DecodeMessage(code) != writable)
        std::abort();
    return 0;
}
