// Texts of the main window that follow from the program's state: the caption, the instruction
// text, the version label and the recent-file entries.
#pragma once

#include <QString>

// "非常通報装置 Corvane 7Aの設定(アナログ回線タイプ)" for the A type, the F-type text otherwise.
QString ProductCaption(qint16 modelType);
// The settings path and " - " ("(無題) - " when untitled), then the product part.
QString WindowCaption(const QString &settingsPath, qint16 modelType);

// The instruction text at the top of the window. It names the F-type product for both variants.
QString InstructionText();

// "本体バージョン " and the version the last transfer reported, "???" when none has.
QString VersionLabelText(const QString &deviceVersion);

// The caption of recent entry i (0-based): "&", the last digit of i + 1, a blank and the path, so
// the tenth entry's access key is 0.
QString RecentEntryCaption(int index, const QString &path);
