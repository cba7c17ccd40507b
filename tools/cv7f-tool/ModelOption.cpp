/*
 * Defines the --model option and turns its value into a model code, so that commands offering it
 * accept the same spellings.
 */
#include "ModelOption.h"

#include "Globals.h"
#include "RecordAsShown.h"

namespace {
const QString kModelName = QStringLiteral("model");
}

QCommandLineOption ModelOption(const QString &description)
{
    return QCommandLineOption(kModelName, description, QStringLiteral("A|F"));
}

bool ReadModelOption(const QCommandLineParser &parser, qint16 &modelType, QString *problem)
{
    if (!parser.isSet(kModelName)) {
        modelType = kStartModel;
        return true;
    }
    // Blanks and case are ignored, so " 7a " selects the A type. An empty value matches nothing
    // and is refused.
    const QString value = parser.value(kModelName).trimmed().toUpper();
    if (value == QLatin1String("A") || value == QLatin1String("7A")) {
        modelType = model::AType;
        return true;
    }
    if (value == QLatin1String("F") || value == QLatin1String("7F")) {
        modelType = model::FType;
        return true;
    }
    *problem = QStringLiteral("機種は A か F で指定して下さい: ") + parser.value(kModelName);
    // On refusal modelType keeps the value the caller gave it.
    return false;
}
