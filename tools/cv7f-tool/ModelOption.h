// --model A|F: the variant a command works for when nothing else names it. Without it the F type
// is used, the variant the windows start with.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

QCommandLineOption ModelOption(const QString &description);

// The model code the option names (5 A type, 6 F type), or the variant a command starts with (kStartModel) when it is not given.
// False, with the reason, for any other value.
bool ReadModelOption(const QCommandLineParser &parser, qint16 &modelType, QString *problem);
