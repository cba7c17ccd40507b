// Settings records as the main window holds them: a file opened the way the window opens it, and
// any record normalised the way the window's pages show it (and so send and save it).
#pragma once

#include "DeviceSettings.h"
#include "EepromImage.h"

#include <QString>
#include <array>
#include <optional>

// Reads the settings file as "開く" does: keys missing from the file take the defaults of the
// current variant, the file's variant becomes G_ModelType, and the record is normalised as
// shown. On failure the window's message has been shown (standard error) and nothing is returned.
std::optional<DeviceSettings> OpenSettingsAsShown(const QString &path);
// The same with the variant whose defaults the keys missing from the file take given, and no
// process-wide variant read or set: for commands that open several files.
std::optional<DeviceSettings> OpenSettingsAsShownWith(const QString &path, qint16 modelForMissingKeys);

// Opens the settings file a transfer command works with, as OpenSettingsAsShown does, but refuses
// a file that holds no settings at all (empty, or without a single key of the section [設定], as
// a write that failed can leave it): sending or comparing the defaults in its place would pass
// them off as the file's. The window opens such a file with the defaults, as it always has. On
// refusal the message, naming the file, has been shown (standard error) and nothing is returned.
std::optional<DeviceSettings> OpenSettingsForTransfer(const QString &path);

// The record as the pages show it, with the character kinds of DEFAULT.CFG as it stands now.
DeviceSettings RecordAsShown(DeviceSettings record);

// The memory image the main window would send for a settings file.
struct ImageOfFile
{
    std::array<quint8, eeprom::kBufferSize> image{};
    qint32 length = 0;
};

// Opens the file as OpenSettingsAsShown does, makes the record the current settings and builds
// its image. Nothing when the file cannot be opened or the image cannot be built (both have been
// reported): an incomplete image is never handed out.
std::optional<ImageOfFile> BuildImageOfSettingsFile(const QString &path);
