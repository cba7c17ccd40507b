// The --program-folder options that lead a cv7f-tool command line: read in one place for the tool
// itself, for a batch that hands them on to its sends, and for the look at which command a line runs.
#pragma once

#include <QString>
#include <QStringList>

inline const QString kProgramFolderOption = QStringLiteral("--program-folder");

struct ProgramFolderOptions
{
    QStringList folders;     // each folder named, in order
    QStringList given;       // the options as they were written, to hand on to another cv7f-tool
    QStringList rest;        // the command and its arguments
    bool incomplete = false; // an option without its folder ("--program-folder" last, "--program-folderX")
};

// Splits the arguments (without the program's name) into the leading options and the rest.
ProgramFolderOptions SplitProgramFolderOptions(const QStringList &arguments);
