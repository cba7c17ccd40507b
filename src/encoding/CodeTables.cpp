/*
 * Reads the two code sections of a settings file into lookup lists for both directions, character
 * to code and code to display form. LoadCodeTablesFrom fills a local set through loadSection,
 * which checks each key and value before AddCodeEntry splits the value over the two lists. The
 * caller's tables are replaced only when both sections have passed.
 */
#include "CodeTables.h"

#include "Cls_Ini.h"
#include "ProgramFolder.h"

#include <QSet>

CodeTables G_CodeTables;
// The references are bound to members of G_CodeTables, so a load must assign to that object and
// not put another in its place. They then show the new lists without being bound again.
CStringList &G_FreeMsgCode = G_CodeTables.freeMsgCode;
CStringList &G_FreeMsgChar = G_CodeTables.freeMsgChar;
CStringList &G_ExtMsgCode = G_CodeTables.extMsgCode;
CStringList &G_ExtMsgChar = G_CodeTables.extMsgChar;

namespace {

bool isTwoDigitCode(const QString &key)
{
    return key.size() == 2 && key[0] >= u'0' && key[0] <= u'9' && key[1] >= u'0' && key[1] <= u'9';
}

// Removes only the half-width blank; a full-width one stays as a character to display.
QString trimBlanks(QString text)
{
    while (text.startsWith(u' '))
        text.remove(0, 1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString stripQuotes(QString value)
{
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    // Tested after the first removal, so a value that is a single quote becomes empty.
    if (value.endsWith(u'"'))
        value.chop(1);
    return value;
}

bool loadSection(const Cls_Ini &ini, const QString &section, CStringList &codeList, CStringList &charList,
                 QString *reason)
{
    PrepareCodeList(codeList);
    PrepareCodeList(charList);
    const auto fail = [&](const QString &text) {
        if (reason)
            *reason = QLatin1Char('[') + section + QLatin1Char(']') + text;
        return false;
    };

    // Belongs to one section: the same code may appear in both sections.
    QSet<QString> seen;
    const qint32 count = ini.KeyCount(-1, section);
    for (qint32 i = 0; i < count; ++i) {
        const QString code = ini.GetKey(section, i);
        if (!isTwoDigitCode(code))
            return fail(QStringLiteral(" のキー「%1」は2桁の数字のコードではありません。").arg(code));
        if (seen.contains(code))
            return fail(QStringLiteral(" のコード %1 が2回以上書かれています。").arg(code));
        seen.insert(code);
        const QString value = ini.GetValue(section, code, QString());
        // A quoted blank passes this test and is displayed as a blank; a pair of quotes with
        // nothing between them fails.
        if (stripQuotes(value).isEmpty())
            return fail(QStringLiteral(" のコード %1 に表示文字がありません。").arg(code));
        AddCodeEntry(codeList, charList, code, value);
    }
    // Sorted only now, because AddCodeEntry fills the lists unsorted. A failure above leaves them
    // partly filled, and LoadCodeTablesFrom discards them.
    codeList.SetSorted(true);
    charList.SetSorted(true);
    return true;
}

} // namespace

CodeValue ParseCodeValue(const QString &value)
{
    const QString text = stripQuotes(value);
    CodeValue result;
    // The value "A Aa" gives the display form "A" and the characters "Aa".
    result.display = trimBlanks(text.left(2));
    if (result.display.isEmpty())
        result.display = QStringLiteral(" ");
    result.characters = text.mid(2);
    return result;
}

void PrepareCodeList(CStringList &list)
{
    list = CStringList();
    list.SetDuplicates(CStringList::dupError);
    list.SetCaseSensitive(true);
}

void AddCodeEntry(CStringList &codeList, CStringList &charList, const QString &code, const QString &value)
{
    const CodeValue parsed = ParseCodeValue(value);
    charList.AddObject(code, parsed.display);
    // With code 11 and the characters "Aa", both "A" and "a" lead to 11. A value of two characters
    // or fewer adds nothing here: its code can be displayed, but no character is written with it.
    for (const QChar c : parsed.characters)
        codeList.AddObject(QString(c), code);
}

bool LoadCodeTablesFrom(const QString &path, CodeTables &tables, QString *reason)
{
    Cls_Ini ini;
    ini.SetPath(path);
    if (!ini.Read()) {
        if (reason)
            *reason = QStringLiteral("ファイルを読み込めないか、ファイルが空です。");
        return false;
    }
    CodeTables loaded;
    // The second section is not read after a fault in the first, so the reason names the first
    // fault found.
    if (!loadSection(ini, kFreeMsgSection, loaded.freeMsgCode, loaded.freeMsgChar, reason) ||
        !loadSection(ini, kExtMsgSection, loaded.extMsgCode, loaded.extMsgChar, reason))
        return false;
    tables = std::move(loaded);
    return true;
}

bool LoadCodeTables(QString *reason)
{
    return LoadCodeTablesFrom(GetDefaultCfgPath(), G_CodeTables, reason);
}
