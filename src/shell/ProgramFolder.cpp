/*
 * Decides where the program's files are read and written. Paths of data and written files go
 * through CurrentFolderLayout(), which works the layout out anew on each call, so
 * SetProgramFolder() takes effect at once but paths obtained earlier do not follow it. Without an
 * override the executable's folder comes from QCoreApplication, so the application object must
 * exist first.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_folderOverride;
QString g_baseName = QStringLiteral("cv7f");

const QString kDefaultCfg = QStringLiteral("DEFAULT.CFG");
// cv7f and cv7f-tool share one installation and one per-user folder, whatever the executable's
// own name.
const QString kInstallationName = QStringLiteral("cv7f");
} // namespace

QString ProgramFolder()
{
    if (!g_folderOverride.isEmpty())
        return g_folderOverride;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString &folder)
{
    // Made absolute now, so a later change of the working directory does not move the folder.
    g_folderOverride = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString ProgramBaseName()
{
    return g_baseName;
}

void SetProgramBaseName(const QString &name)
{
    g_baseName = name;
}

QString ProgramFilePath(const QString &fileName)
{
    return ProgramFolder() + QLatin1Char('/') + fileName;
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A link is judged by its target, so a dangling one gives false.
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

FolderLayout ResolveFolderLayout(const QString &executableFolder, bool executableFolderWritable,
                                 const QString &userFolder)
{
    const QString exe = QDir::cleanPath(executableFolder);
    // Tested first, so a portable folder wins even where ../share/cv7f exists too.
    if (FileExists(exe + QLatin1Char('/') + kDefaultCfg))
        return {exe, executableFolderWritable ? exe : userFolder};
    // cleanPath works on the text alone: "/usr/bin" gives "/usr/share/cv7f".
    const QString installed = QDir::cleanPath(exe + QStringLiteral("/../share/") + kInstallationName);
    if (QFileInfo(installed).isDir())
        return {installed, userFolder};
    return {exe, exe};
}

QString UserDataFolder()
{
    // The generic location carries no application name, so both programs get the same folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A relative XDG_DATA_HOME is invalid and to be ignored; taken as it is, the files would land
    // wherever the program happened to be started.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QLatin1Char('/') + kInstallationName;
}

FolderLayout CurrentFolderLayout()
{
    if (!g_folderOverride.isEmpty())
        return {g_folderOverride, g_folderOverride};
    const QString exe = QCoreApplication::applicationDirPath();
    return ResolveFolderLayout(exe, QFileInfo(exe).isWritable(), UserDataFolder());
}

QString DataFilePath(const QString &fileName)
{
    return CurrentFolderLayout().dataFolder + QLatin1Char('/') + fileName;
}

QString WritableFolder()
{
    return CurrentFolderLayout().writableFolder;
}

QString WritableFilePath(const QString &fileName)
{
    return WritableFolder() + QLatin1Char('/') + fileName;
}

bool EnsureWritableFolder()
{
    const QString folder = WritableFolder();
    // mkpath also succeeds when the folder is already there, so repeated calls do no harm.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

QString GetDefaultCfgPath()
{
    return DataFilePath(kDefaultCfg);
}

QString GetPrefsPath()
{
    return WritableFilePath(ProgramBaseName() + QStringLiteral(".CFG"));
}
