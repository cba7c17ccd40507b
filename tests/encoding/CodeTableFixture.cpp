/*
 * Puts together the sample code tables for the encoding tests: the lines are written to
 * DEFAULT.CFG in the test's folder and read back through the loader itself, so the tables come
 * about as the program's do.
 */
#include "CodeTableFixture.h"

#include "TextFile.h"

#include <gtest/gtest.h>

void WriteDefaultCfg(const TestFolder &folder, const QStringList &lines)
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("DEFAULT.CFG")), lines));
}

QStringList SampleCodeLines()
{
    QStringList lines = {
        QStringLiteral("[フリーメッセージコード]"),
        QStringLiteral("11=ｱ ｱ"),
        QStringLiteral("12=ｲ ｲ"),
        QStringLiteral("16=) )"),
        QStringLiteral("18=\"   \""),
    };
    const QString own = QStringLiteral("ﾆﾕｳﾘﾖｸ1234567890ONFALﾃﾞﾝﾌｷﾂﾎｽﾄ");
    // The 30 characters take the codes 21 to 50: "O", at index 16, gets 37.
    for (int i = 0; i < own.size(); ++i)
        lines << QStringLiteral("%1=%2 %2").arg(21 + i).arg(own[i]);
    lines << QStringLiteral("; the extended set") << QStringLiteral("[拡張フリーメッセージコード]")
          << QStringLiteral("31=＊ ＊") << QStringLiteral("32=ｱ ｱ") << QStringLiteral("33=※ ※")
          << QStringLiteral("[文字数制限]") << QStringLiteral("ITEM0=標準");
    return lines;
}

CodeTables LoadSampleTables(const TestFolder &folder)
{
    WriteDefaultCfg(folder, SampleCodeLines());
    CodeTables tables;
    QString reason;
    EXPECT_TRUE(LoadCodeTablesFrom(folder.filePath(QStringLiteral("DEFAULT.CFG")), tables, &reason))
        << reason.toStdString();
    return tables;
}
