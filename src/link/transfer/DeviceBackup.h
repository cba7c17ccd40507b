// The device's memory as it was before a write: kept in the folder the program writes to, as the
// bytes themselves and as a settings file that opens in the main window, with a note beside them of
// the port the write went through and the settings file it wrote.
#pragma once

#include "EepromImage.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct DeviceSettings;

// Where a backup came from: the write it was made for.
struct BackupOrigin
{
    QString port;         // "COM3"
    QString device;       // the port's device ("/dev/ttyUSB0"); "" when not known
    QString settingsFile; // the full path of the file whose record was written; "" for an untitled one
    bool unsaved = false; // the record written held edits its file did not
    // Read from a note that could not hold the file's name (a character code page 932 lacks): the
    // file is unknown, which is not the same as an untitled record.
    bool fileUnknown = false;

    bool isEmpty() const { return port.isEmpty() && device.isEmpty() && settingsFile.isEmpty(); }
};

struct DeviceBackup
{
    QString binPath;    // the bytes 0 to the stored length − 1
    QString iniPath;    // the record the image reader makes of them; "" when it rejects them
    QString originPath; // the note of its origin; "" when none was written
};

// The file a user opens to put the settings back: the .INI, or the .bin where there is none.
QString PreviousSettingsFile(const DeviceBackup &backup);

// "書き込む前の本体の設定は <file> に保存しました。": the line every ending of a write that kept a backup
// shows, so that the user knows where the way back is.
QString PreviousSettingsLine(const DeviceBackup &backup);

// A port as the user knows it, with the device it stands for: "COM3 (/dev/ttyUSB0)"; "COM3" alone
// when the device is unknown or is the port's own name ("COM3", "\\.\COM3").
QString PortWithDevice(qint16 port, const QString &devicePath);

// "device-backups" in the folder the program writes to.
QString DeviceBackupFolder();

// What a read does to a record before it is saved (the main window's normalisation of the record as
// its pages show it); empty leaves the record as the image reader made it.
using RecordForm = std::function<void(DeviceSettings &)>;

// Writes bytes 0 to length − 1 of memory to <folder>/<yyyymmdd-hhmmss>-<7A|7F>.bin and the record read from
// it, in the given form, to the .INI next to it (a second backup within the same second gets "-2", "-3", …
// before the extension). With the form a read applies, the .INI is byte for byte the file that read saves
// for the same memory. The origin, unless empty, goes to the .txt beside them (see WriteBackupOrigin).
// Nothing is ever replaced. On failure returns nothing with the reason in reason; a .bin written before
// the failure stays. The note of the origin is no part of the backup: a backup is kept without it.
std::optional<DeviceBackup> SaveDeviceBackup(EepromView memory, int length, qint16 modelType,
                                             const QDateTime &when,
                                             const QString &folder = DeviceBackupFolder(),
                                             QString *reason = nullptr, const RecordForm &form = {},
                                             const BackupOrigin &origin = {});

// The note of a backup's origin: a small settings-style file in code page 932 with CR LF,
// "[書き込み]" and the keys ポート, 機器, 設定ファイル (empty for an untitled record) and 未保存 (1 or
// 0). A value code page 932 cannot hold, or one with a line end, is left out rather than written
// wrongly. Made new, never
// replacing anything; false when it was not written.
bool WriteBackupOrigin(const QString &path, const BackupOrigin &origin);
// The origin a note holds; blank fields for what it lacks, all blank without a note.
BackupOrigin ReadBackupOrigin(const QString &path);

// One backup found in the folder: the pair of files written by one SaveDeviceBackup.
struct KeptBackup
{
    QDateTime when;       // from the name: the time of the write
    qint16 modelType = 0; // model::AType or model::FType
    int sequence = 1;     // 2, 3, … for further backups within the same second
    QString binPath;      // "" when only the settings file is there
    QString iniPath;      // "" when the memory was kept as bytes only
    BackupOrigin origin;  // blank for a backup made before origins were noted
};

// The backups in folder, newest first; files whose names SaveDeviceBackup does not give, and
// anything that is not a regular file, are left out.
QList<KeptBackup> ListDeviceBackups(const QString &folder = DeviceBackupFolder());

// True when path lies in the backup folder: such a file is the record of a device's past and is
// never overwritten by a save.
bool IsInDeviceBackupFolder(const QString &path, const QString &folder = DeviceBackupFolder());
