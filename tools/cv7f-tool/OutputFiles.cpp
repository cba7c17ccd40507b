#include "OutputFiles.h"

#include "Console.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "SettingsFile.h"
#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

bool WriteBinaryFile(const QString &path, const QByteArray &bytes)
{
    // A device or a pipe the user names gets the bytes as `cat` would give them; it is never
    // replaced by a file.
    FileError error;
    if (safefile::replace(path, bytes, &error, safefile::SpecialTarget::WriteInto))
        return true;
    console::err(QStringLiteral("ファイルに書き込めませんでした: ") + QDir::toNativeSeparators(path) +
                 QStringLiteral("（") + error.text + QStringLiteral("）"));
    return false;
}

bool RefuseExistingFile(const QString &path, bool overwrite)
{
    if (overwrite || !FileExists(path))
        return false;
    console::err(QStringLiteral("既に ") + path + QStringLiteral(" は存在します。") +
                 QStringLiteral("上書きするときは --force を指定して下さい。"));
    return true;
}

bool SaveSettingsAs(const QString &path, bool overwrite, const DeviceSettings &record)
{
    // A device, a pipe or a folder is never a settings file: said as such, before the old file's
    // copy to backup.ini is even tried.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        console::err(path + QStringLiteral(" には設定ファイルを保存できません（") +
                     (info.isDir() ? QStringLiteral("ファイルではなくフォルダーです。")
                                   : QStringLiteral("通常のファイルではありません。")) +
                     QStringLiteral("）"));
        return false;
    }
    QString target = path;
    if (settingsfile::write(target, overwrite, record) == 0)
        return true;
    // The writer has told why it failed; a declined question (a file that appeared meanwhile) it
    // leaves to its caller.
    if (target.isEmpty())
        RefuseExistingFile(path, false);
    return false;
}

bool PrintSettingsFile(const DeviceSettings &record)
{
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        console::err(QStringLiteral("一時フォルダを作れませんでした（") + folder.errorString() +
                     QStringLiteral("）"));
        return false;
    }
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    if (!SaveSettingsAs(path, false, record))
        return false;
    FileError error;
    const std::optional<QStringList> lines = textfile::readLines(path, &error);
    if (!lines) {
        console::err(QStringLiteral("設定ファイルを読めませんでした（") + error.text + QStringLiteral("）"));
        return false;
    }
    console::out(lines->join(QLatin1Char('\n')));
    return true;
}
