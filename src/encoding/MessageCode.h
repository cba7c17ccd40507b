// Message texts as the device stores them: every character becomes a short run of dial
// symbols, either as its kuten (JIS X 0208 row and cell) or as a code of one of the two code
// tables of DEFAULT.CFG; and the way back from such a code string to text.
#pragma once

#include "CodeTables.h"

#include <QString>

// The character has a two-byte code in code page 932.
bool IsWideChar(QChar c);

// Code page 932 two-byte code -> JIS X 0208 code (row + 0x20) * 256 + (cell + 0x20).
// 0 for a character without a two-byte code.
int SjisToJis(QChar c);
// JIS X 0208 code -> the character with that code page 932 code (the substitution character
// U+30FB when the code page does not define it).
QChar JisToSjis(int jis);
// JIS X 0208 code -> four digits: row and cell, two digits each.
QString JisToKuten(int jis);
// Four kuten digits -> JIS X 0208 code.
int KutenToJis(const QString &kuten);
// The character's code lies in rows 9-15, rows 85-94 or beyond row 94, which the device does
// not write as kuten.
bool IsOutsideKutenSet(QChar c);
// Every character is a half-width digit; true for "".
bool IsAllDigits(const QString &text);

// The four kuten digits of a full-width character the device writes as kuten, else "".
QString GetKutenCode(QChar c);

// The character's code in the free-message table ("" when it has none); display, when given,
// receives the code's display form.
QString FindFreeCode(QChar c, QString *display = nullptr, const CodeTables &tables = G_CodeTables);
// The same with the extended free-message table.
QString FindExtFreeCode(QChar c, QString *display = nullptr, const CodeTables &tables = G_CodeTables);

// Every character of the text can be written under the three switches (the record's
// blnFreeMessage, blnExtFreeMessage and blnKutenCode). True for "".
bool CanEncodeMessage(const QString &text, bool freeMessage, bool extFreeMessage, bool kutenCode,
                      const CodeTables &tables = G_CodeTables);

// The code string of the text: each character as kuten ("#" + 4 digits) when allowed, else as
// an extended code inside a "*3*3" run, else as a free code inside a "*2*2" run. Characters that
// fit none of the allowed ways are left out.
QString EncodeMessage(const QString &text, bool freeMessage, bool extFreeMessage, bool kutenCode,
                      const CodeTables &tables = G_CodeTables);

// The text of a code string: kuten characters, the display forms of the codes of "*2*2" and
// "*3*3" runs, "*4*4" + 2 digits and "*05" + 2 digits as they stand, "*2" "-", "*4" "(",
// "*6" ")", "*8" a blank, and every other character as itself.
QString DecodeMessage(const QString &code, const CodeTables &tables = G_CodeTables);
