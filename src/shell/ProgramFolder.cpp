#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_folderOverride;
QString g_baseName = QStringLiteral("cv7f");
} // namespace

QString ProgramFolder()
{
    if (!g_folderOverride.isEmpty())
        return g_folderOverride;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString &folder)
{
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
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString GetDefaultCfgPath()
{
    return ProgramFilePath(QStringLiteral("DEFAULT.CFG"));
}

QString GetPrefsPath()
{
    return ProgramFilePath(ProgramBaseName() + QStringLiteral(".CFG"));
}
