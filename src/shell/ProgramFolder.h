// The program folder (the folder of the running executable) and the files kept in it.
#pragma once

#include <QString>

// The program folder, without a trailing separator.
QString ProgramFolder();
// Points the program folder elsewhere (tests, and tools that serve another installation).
// An empty path returns to the executable's folder.
void SetProgramFolder(const QString &folder);

// The program's file name without its extension ("cv7f"), which names the preferences file.
QString ProgramBaseName();
void SetProgramBaseName(const QString &name);

// A path in the program folder.
QString ProgramFilePath(const QString &fileName);

// True when the path names an existing file; a folder, or nothing, gives false.
bool FileExists(const QString &path);

// <program folder>/DEFAULT.CFG
QString GetDefaultCfgPath();
// <program folder>/<program name>.CFG
QString GetPrefsPath();
