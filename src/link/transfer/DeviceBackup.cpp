#include "DeviceBackup.h"

#include "Cls_Ini.h"
#include "Cp932.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "SettingsFile.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

const QString kOriginSection = QStringLiteral("書き込み");
const QString kPortKey = QStringLiteral("ポート");
const QString kDeviceKey = QStringLiteral("機器");
const QString kFileKey = QStringLiteral("設定ファイル");
const QString kUnsavedKey = QStringLiteral("未保存");

// A value the note can hold as it is: one line, every character in code page 932.
bool fitsOneLine(const QString &value)
{
    return std::all_of(value.begin(), value.end(), [](QChar c) {
        return c != QLatin1Char('\r') && c != QLatin1Char('\n') && cp932::charCode(c) >= 0;
    });
}

QString originPathOf(const QString &base)
{
    return base + QStringLiteral(".txt");
}

} // namespace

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
                                             const RecordForm &form, const BackupOrigin &origin)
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
    // A name is free only when none of its files has it, as a file or as a link: a note left from
    // elsewhere must not pass for this backup's.
    const auto bytes = QByteArray(reinterpret_cast<const char *>(memory.data()), length);
    QString base;
    QString binPath;
    for (int n = 1;; ++n) {
        base = QDir(folder).filePath(n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n));
        if (safefile::nameTaken(base + QStringLiteral(".INI")) || safefile::nameTaken(originPathOf(base)))
            continue;
        binPath = base + QStringLiteral(".bin");
        FileError error;
        if (safefile::createNew(binPath, bytes, &error))
            break;
        // A name already taken goes on to the next; any other failure ends the backup.
        if (!safefile::isNameTaken(error))
            return fail(error.text, binPath);
    }

    DeviceBackup backup{binPath, QString(), QString()};
    // Written first, as the .bin's companion: a backup whose .INI fails still says where it came from.
    if (!origin.isEmpty() && WriteBackupOrigin(originPathOf(base), origin))
        backup.originPath = originPathOf(base);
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

bool WriteBackupOrigin(const QString &path, const BackupOrigin &origin)
{
    QStringList lines{QLatin1Char('[') + kOriginSection + QLatin1Char(']')};
    const auto add = [&lines](const QString &key, const QString &value, bool evenEmpty) {
        if ((evenEmpty || !value.isEmpty()) && fitsOneLine(value))
            lines << key + QLatin1Char('=') + value;
    };
    add(kPortKey, origin.port, false);
    add(kDeviceKey, QDir::toNativeSeparators(origin.device), false);
    add(kFileKey, QDir::toNativeSeparators(origin.settingsFile), true);
    lines << kUnsavedKey + QLatin1Char('=') + (origin.unsaved ? QLatin1Char('1') : QLatin1Char('0'));
    return safefile::createNew(path, textfile::encodeLines(lines));
}

BackupOrigin ReadBackupOrigin(const QString &path)
{
    Cls_Ini note;
    note.SetPath(path);
    if (!note.Read())
        return {};
    // No value of the note can hold a line end: it tells a missing key from an empty one.
    const QString missing = QStringLiteral("\n");
    BackupOrigin origin;
    origin.port = note.GetValue(kOriginSection, kPortKey, QString());
    origin.device = note.GetValue(kOriginSection, kDeviceKey, QString());
    const QString file = note.GetValue(kOriginSection, kFileKey, missing);
    origin.fileUnknown = file == missing;
    if (!origin.fileUnknown)
        origin.settingsFile = file;
    origin.unsaved = note.GetValue(kOriginSection, kUnsavedKey, QString()).trimmed() == QLatin1String("1");
    return origin;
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
    for (KeptBackup &backup : list) {
        const QString kept = backup.binPath.isEmpty() ? backup.iniPath : backup.binPath;
        const QFileInfo file(kept);
        const QFileInfo note(originPathOf(file.absoluteDir().filePath(file.completeBaseName())));
        // A note that is a link or not a file is no note of this program's.
        if (note.isFile() && !note.isSymLink())
            backup.origin = ReadBackupOrigin(note.filePath());
    }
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
