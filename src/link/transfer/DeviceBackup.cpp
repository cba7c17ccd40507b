#include "DeviceBackup.h"

#include "DeviceSettings.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <array>

QString PreviousSettingsFile(const DeviceBackup &backup)
{
    return QDir::toNativeSeparators(backup.iniPath.isEmpty() ? backup.binPath : backup.iniPath);
}

QString PreviousSettingsLine(const DeviceBackup &backup)
{
    return QStringLiteral("書き込む前の本体の設定は ") + PreviousSettingsFile(backup) +
           QStringLiteral(" に保存しました。");
}

QString PortWithDevice(qint16 port, const QString &devicePath)
{
    const QString name = QStringLiteral("COM") + QString::number(port);
    QString device = devicePath;
    if (device.startsWith(QLatin1String("\\\\.\\")))
        device.remove(0, 4);
    if (device.isEmpty() || device.compare(name, Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(" (") + QDir::toNativeSeparators(devicePath) + QLatin1Char(')');
}

QString DeviceBackupFolder()
{
    return QDir(WritableFolder()).filePath(QStringLiteral("device-backups"));
}

std::optional<DeviceBackup> SaveDeviceBackup(EepromView memory, int length, qint16 modelType,
                                             const QDateTime &when, const QString &folder, QString *reason,
                                             const RecordForm &form)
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
        if (safefile::nameTaken(base + QStringLiteral(".INI")))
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
        if (form)
            form(settings);
        const QString ini = base + QStringLiteral(".INI");
        QString why;
        if (!settingsfile::writeCopy(ini, settings, &why))
            return fail(why, ini);
        backup.iniPath = ini;
    }
    return backup;
}

QList<KeptBackup> ListDeviceBackups(const QString &folder)
{
    static const QRegularExpression name(
        QStringLiteral("^(\\d{8}-\\d{6})-(7A|7F)(?:-([1-9]\\d{0,5}))?\\.(INI|bin)$"));
    QMap<QString, KeptBackup> found; // by the name without extension
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch m = name.match(entry.fileName());
        if (!m.hasMatch() || entry.isSymLink() || !entry.isFile())
            continue;
        const QDateTime when = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (!when.isValid())
            continue;
        const QString stem = entry.completeBaseName();
        KeptBackup &backup = found[stem];
        backup.when = when;
        backup.modelType = m.captured(2) == QStringLiteral("7A") ? model::AType : model::FType;
        backup.sequence = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        (m.captured(4) == QStringLiteral("INI") ? backup.iniPath : backup.binPath) = entry.filePath();
    }
    QList<KeptBackup> list = found.values();
    std::sort(list.begin(), list.end(), [](const KeptBackup &a, const KeptBackup &b) {
        return a.when != b.when ? a.when > b.when : a.sequence > b.sequence;
    });
    return list;
}

bool IsInDeviceBackupFolder(const QString &path, const QString &folder)
{
    const QString parent = QFileInfo(path).absolutePath();
    // The folder may be reached through a link or by a path with "..": the places are compared.
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (!canonicalParent.isEmpty() && !canonicalFolder.isEmpty())
        return canonicalParent == canonicalFolder;
    return QDir::cleanPath(parent) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
