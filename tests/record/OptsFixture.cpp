/*
 * Builds sections of DEFAULT.CFG as lists of lines and writes such a list into a test's folder.
 * The lists are plain values, so a test can change lines before writing them.
 */
#include "OptsFixture.h"

#include "TextFile.h"

QStringList CharKindLines()
{
    // Kind 3 alone states all four flags; the other kinds leave some to their defaults.
    return {
        QStringLiteral("[文字数制限]"),
        QStringLiteral("ITEM0=標準"),   QStringLiteral("全角0=25"),  QStringLiteral("半角0=50"),
        QStringLiteral("ITEM1=短文"),   QStringLiteral("全角1=10"),  QStringLiteral("半角1=20"),
        QStringLiteral("識別1=False"),
        QStringLiteral("ITEM2=カナ"),   QStringLiteral("全角2=0"),   QStringLiteral("半角2=32"),
        QStringLiteral("区点2=False"),
        QStringLiteral("ITEM3=漢字"),   QStringLiteral("全角3=40"),  QStringLiteral("半角3=40"),
        QStringLiteral("フリ3=True"),   QStringLiteral("拡張3=False"), QStringLiteral("区点3=True"),
        QStringLiteral("識別3=True"),
    };
}

QStringList FreeCodeLines()
{
    QStringList lines{QStringLiteral("[フリーメッセージコード]")};
    int code = 11;
    for (char16_t c = u'A'; c <= u'Z'; ++c, ++code)
        lines << QStringLiteral("%1=%2 %2").arg(code).arg(QChar(c));
    // Codes continue after the letters: A is 11, Z is 36, so ｱ gets 37 and ｳ gets 39.
    for (const char16_t c : {u'ｱ', u'ｲ', u'ｳ'})
        lines << QStringLiteral("%1=%2 %2").arg(code++).arg(QChar(c));
    return lines;
}

void WriteDefaultCfg(const TestFolder &folder, const QStringList &lines)
{
    textfile::writeLines(folder.filePath(QStringLiteral("DEFAULT.CFG")), lines);
}
