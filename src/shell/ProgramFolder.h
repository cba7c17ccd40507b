// The program folder (the folder of the running executable) and where the program's files are
// read and written: beside the executable in a portable folder, or in the installation's data
// folder and a per-user folder when the program is installed.
#pragma once

#include <QString>

// The program folder, without a trailing separator.
QString ProgramFolder();
// Points the program folder elsewhere (tests, and tools that serve another installation): the
// folder is then both the data folder and the writable folder. An empty path returns to the
// executable's folder.
void SetProgramFolder(const QString &folder);

// The program's file name without its extension ("cv7f"), which names the preferences file.
QString ProgramBaseName();
void SetProgramBaseName(const QString &name);

// A path in the program folder.
QString ProgramFilePath(const QString &fileName);

// True when the path names an existing file; a folder, or nothing, gives false.
bool FileExists(const QString &path);

// Where the read-only data (DEFAULT.CFG, the wizard pictures) is read and where every file the
// program writes goes.
struct FolderLayout
{
    QString dataFolder;
    QString writableFolder;

    bool operator==(const FolderLayout &) const = default;
};

// The layout for an executable in executableFolder:
// - the folder holds DEFAULT.CFG: a portable folder, data read there; written files go there
//   too when it can be written (executableFolderWritable), else to userFolder;
// - it does not, but <executableFolder>/../share/cv7f exists: an installation, data read from
//   that folder, written files go to userFolder;
// - neither: the executable's folder for everything, so that a missing DEFAULT.CFG is reported
//   and logged where it was looked for.
FolderLayout ResolveFolderLayout(const QString &executableFolder, bool executableFolderWritable,
                                 const QString &userFolder);

// The per-user folder of an installed program: cv7f in the user's data location
// (~/.local/share/cv7f unless XDG_DATA_HOME names another base).
QString UserDataFolder();

// The layout in force: the folder set by SetProgramFolder for everything, else the layout of the
// running executable's folder.
FolderLayout CurrentFolderLayout();

// A read-only data file: DEFAULT.CFG, Step1.bmp to Step3.bmp.
QString DataFilePath(const QString &fileName);
// The folder every written file goes to (preferences, logs, backup.ini), and a path in it.
QString WritableFolder();
QString WritableFilePath(const QString &fileName);
// Creates the writable folder when it does not exist yet (the per-user folder on first use);
// false when it is not there afterwards.
bool EnsureWritableFolder();

// The code tables and reference lists: DataFilePath("DEFAULT.CFG").
QString GetDefaultCfgPath();
// The preferences: WritableFilePath("<program name>.CFG").
QString GetPrefsPath();
