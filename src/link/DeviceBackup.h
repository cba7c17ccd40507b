// The device's memory as it was before a write: kept in the folder the program writes to, as the
// bytes themselves and as a settings file that opens in the main window.
#pragma once

#include "EepromImage.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct DeviceBackup
{
    QString binPath; // the bytes 0 to the stored length − 1
    QString iniPath; // the record the image reader makes of them; "" when it rejects them
};

// The file a user opens to put the settings back: the .INI, or the .bin where there is none.
QString PreviousSettingsFile(const DeviceBackup &backup);

// "device-backups" in the folder the program writes to.
QString DeviceBackupFolder();

// Writes bytes 0 to length − 1 of memory to <folder>/<yyyymmdd-hhmmss>-<7A|7F>.bin and the record read from
// it to the .INI next to it (a second backup within the same second gets "-2", "-3", … before the extension).
// Nothing is ever replaced. On failure returns nothing with the reason in reason; a .bin written before the
// failure stays.
std::optional<DeviceBackup> SaveDeviceBackup(EepromView memory, int length, qint16 modelType,
                                             const QDateTime &when,
                                             const QString &folder = DeviceBackupFolder(),
                                             QString *reason = nullptr);
