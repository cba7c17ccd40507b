#include "Caption.h"

#include "Globals.h"

QString ProductCaption(qint16 modelType)
{
    if (modelType == model::AType)
        return QStringLiteral("非常通報装置 Corvane 7Aの設定(アナログ回線タイプ)");
    return QStringLiteral("非常通報装置 Corvane 7Fの設定(携帯電話タイプ)");
}

QString WindowCaption(const QString &settingsPath, qint16 modelType)
{
    const QString filePart =
        settingsPath.isEmpty() ? QStringLiteral("(無題) - ") : settingsPath + QStringLiteral(" - ");
    return filePart + ProductCaption(modelType);
}
