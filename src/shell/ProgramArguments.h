// The window program's command line: an optional settings file to open, --help and --version.
// Both answers are printed without opening a window, so they work without a display too.
#pragma once

#include <QString>
#include <QStringList>

struct ProgramArguments
{
    enum class Action
    {
        Run,     // open the window (with the file, when one is named)
        Help,    // print the help text and end
        Version, // print the version and end
        Refused  // print the error and end with status 2
    };
    Action action = Action::Run;
    QString settingsFile; // as given; "" when none
    QString error;        // for Refused
};

// The arguments after the program's name. "--" ends the options, so a file whose name begins
// with "-" can still be opened.
ProgramArguments ParseProgramArguments(const QStringList &arguments);

// "使い方: cv7f [設定ファイル]" and what follows.
QString ProgramHelpText();
// "cv7f 1.0.1"
QString ProgramVersionText();
