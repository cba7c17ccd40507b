// The files commands write: binary images, and settings files written as the main window's
// "名前を付けて保存" writes them. Every failure is told on standard error.
#pragma once

#include "DeviceSettings.h"

#include <QByteArray>
#include <QString>

// Replaces the file with the bytes in one step, or writes them into the character device or pipe
// the path names. False after a message; a file that was there is then as it was.
bool WriteBinaryFile(const QString &path, const QByteArray &bytes);

// True, after a message, when a file exists at the path and may not be overwritten. Commands ask
// this before they do their work, so that nothing is done for a result that cannot be kept.
bool RefuseExistingFile(const QString &path, bool overwrite);

// Writes the record as a settings file. An existing file is replaced only when overwrite is given,
// after it has been copied to backup.ini in the program folder. False after a message.
bool SaveSettingsAs(const QString &path, bool overwrite, const DeviceSettings &record);

// The settings file of the record, as its text, on standard output. False after a message.
bool PrintSettingsFile(const DeviceSettings &record);
