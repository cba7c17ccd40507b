#include "DeviceBackup.h"

#include "DeviceSettings.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>

#include <sys/stat.h>

namespace {

// Anything at the path, a link to nothing included.
bool nameTaken(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString PreviousSettingsFile(const DeviceBackup &backup)
{
    return QDir::toNativeSeparators(backup.iniPath.isEmpty() ? backup.binPath : backup.iniPath);
}

QString DeviceBackupFolder()
{
    return QDir(WritableFolder()).filePath(QStringLiteral("device-backups"));
}

std::optional<DeviceBackup> SaveDeviceBackup(EepromView memory, int length, qint16 modelType,
                                             const QDateTime &when, const QString &folder, QString *reason)
{
    // The reason, with the file or folder it concerns.
    auto fail = [reason](const QString &why, const QString &path) -> std::optional<DeviceBackup> {
        if (reason)
            *reason = why + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
        return std::nullopt;
    };
    length = std::clamp(length, 0, eeprom::kMaxLength);
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("フォルダを作成できません。"), folder);

    const QString stem = when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') +
                         (modelType == model::AType ? QStringLiteral("7A") : QStringLiteral("7F"));
    // A new name every time: a backup is never replaced, not even by one made in the same second.
    // A name is free only when neither file of the pair has it, as a file or as a link.
    const auto bytes = QByteArray(reinterpret_cast<const char *>(memory.data()), length);
    QString base;
    QString binPath;
    for (int n = 1;; ++n) {
        base = QDir(folder).filePath(n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n));
        if (nameTaken(base + QStringLiteral(".INI")))
            continue;
        binPath = base + QStringLiteral(".bin");
        FileError error;
        if (safefile::createNew(binPath, bytes, &error))
            break;
        // A name already taken goes on to the next; any other failure ends the backup.
        if (!safefile::isNameTaken(error))
            return fail(error.text, binPath);
    }

    DeviceBackup backup{binPath, QString()};
    // The record as the image reader makes it of the same bytes; a memory the reader rejects is
    // kept as bytes only.
    std::array<quint8, eeprom::kBufferSize> image{};
    std::copy_n(memory.begin(), length, image.begin());
    DeviceSettings settings;
    SetDefaultSettings(settings, modelType);
    if (ReadEepromImage(image, settings)) {
        const QString ini = base + QStringLiteral(".INI");
        QString why;
        if (!settingsfile::writeCopy(ini, settings, &why))
            return fail(why, ini);
        backup.iniPath = ini;
    }
    return backup;
}
