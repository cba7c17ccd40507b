#include "DeviceBackup.h"

#include "DeviceSettings.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>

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
    QFile bin;
    QString base;
    for (int n = 1;; ++n) {
        base = QDir(folder).filePath(n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n));
        if (QFile::exists(base + QStringLiteral(".INI")))
            continue;
        bin.setFileName(base + QStringLiteral(".bin"));
        if (bin.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // A name already taken goes on to the next; any other failure ends the backup.
        if (!bin.exists())
            return fail(bin.errorString(), bin.fileName());
    }
    const auto bytes = QByteArray(reinterpret_cast<const char *>(memory.data()), length);
    if (bin.write(bytes) != bytes.size() || !bin.flush()) {
        const QString why = bin.errorString();
        bin.close();
        bin.remove();
        return fail(why, bin.fileName());
    }
    bin.close();

    DeviceBackup backup{bin.fileName(), QString()};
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
