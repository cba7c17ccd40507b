// The character code tables of DEFAULT.CFG: which dial-digit code the device uses for each
// character of its free-message and extended free-message sets, and how each code is shown when
// a device message is turned back into text.
#pragma once

#include "CStringList.h"

#include <QString>

// Section names in DEFAULT.CFG.
inline const QString kFreeMsgSection = QStringLiteral("フリーメッセージコード");
inline const QString kExtMsgSection = QStringLiteral("拡張フリーメッセージコード");

// The four lookup lists. The *Code lists map one character to its code, the *Char lists a code
// to its display form. All are case-sensitive and sorted, so lookups are exact comparisons.
struct CodeTables
{
    CStringList freeMsgCode;
    CStringList freeMsgChar;
    CStringList extMsgCode;
    CStringList extMsgChar;
};

// The tables loaded at start-up, and the names the rest of the program knows them by.
extern CodeTables G_CodeTables;
extern CStringList &G_FreeMsgCode;
extern CStringList &G_FreeMsgChar;
extern CStringList &G_ExtMsgCode;
extern CStringList &G_ExtMsgChar;

// One value of a code section, interpreted: one leading and one trailing double quote are
// removed (each on its own); the first two characters, without blanks at their ends, are the
// display form (a single blank when nothing is left); every further character is written with
// the code.
struct CodeValue
{
    QString display;
    QString characters;
};
CodeValue ParseCodeValue(const QString &value);

// Adds one code of a section to the two lists that are being filled (unsorted).
void AddCodeEntry(CStringList &codeList, CStringList &charList, const QString &code, const QString &value);
// Empties the lists and prepares them for filling: exact comparison, duplicates refused once
// sorted, unsorted while filling.
void PrepareCodeList(CStringList &list);

// Fills the tables from the file. A section that is missing or holds no keys leaves its lists
// empty: its characters then cannot be sent, which the checks before a transfer report.
// The file is malformed, and false is returned with a reason for the user, when
//  - it cannot be read or is empty,
//  - a key of a code section is not a code of two half-width digits (the device decodes
//    codes as digit pairs, and any other character would end the string in the device),
//  - a code appears twice in one section (the second definition could never be used),
//  - a value is empty once its quotes are removed (there is nothing to show for the code).
// On false the tables are left as they were.
bool LoadCodeTablesFrom(const QString &path, CodeTables &tables, QString *reason = nullptr);

// Loads G_CodeTables from DEFAULT.CFG in the program folder; start-up ends the program when
// this returns false.
bool LoadCodeTables(QString *reason = nullptr);
