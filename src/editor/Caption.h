// The main window's caption: the file part and the product part.
#pragma once

#include <QString>

// "非常通報装置 Corvane 7Aの設定(アナログ回線タイプ)" for the A type, the F-type text otherwise.
QString ProductCaption(qint16 modelType);
// The settings path and " - " ("(無題) - " when untitled), then the product part.
QString WindowCaption(const QString &settingsPath, qint16 modelType);
