// Values the whole program reads from start-up to exit.
#pragma once

#include <QString>

// The program is ending; the main window's exit command sets it.
extern bool G_EndRequested;
// Full path of the settings file shown in the main window; "" while untitled.
extern QString G_SettingsPath;
// Model code of the variant being configured: 5 A type, 6 F type.
extern qint16 G_ModelType;
// Last Win32 error read by ReadLastError, and its Japanese text.
extern qint32 G_LastError;
extern QString G_LastErrorText;

namespace model {
constexpr qint16 AType = 5;
constexpr qint16 FType = 6;

inline bool isKnown(qint16 code)
{
    return code == AType || code == FType;
}
// "Corvane 7A" for the A type, "Corvane 7F" otherwise.
QString productName(qint16 code);
// "Ａタイプ" for the A type, "Ｆタイプ" otherwise.
QString typeName(qint16 code);
} // namespace model
