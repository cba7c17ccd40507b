/*
 * Holds the start-up values of the program-wide variables and turns a model code into its product
 * and type names.
 */
#include "Globals.h"

bool G_EndRequested = false;
QString G_SettingsPath;
qint16 G_ModelType = model::FType;
qint32 G_LastError = 0;
QString G_LastErrorText;

namespace model {
QString productName(qint16 code)
{
    return code == AType ? QStringLiteral("Corvane 7A") : QStringLiteral("Corvane 7F");
}

QString typeName(qint16 code)
{
    return code == AType ? QStringLiteral("Ａタイプ") : QStringLiteral("Ｆタイプ");
}
} // namespace model
