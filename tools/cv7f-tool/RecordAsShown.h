// Settings records as the main window holds them: a file opened the way the window opens it, and
// any record normalised the way the window's pages show it (and so send and save it).
#pragma once

#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"

#include <QString>
#include <array>
#include <optional>

// The variant a command starts with, as the main window starts: keys missing from a settings file
// take its defaults.
inline constexpr qint16 kStartModel = model::FType;

// Reads the settings file as "開く" does and normalises the record as shown. Keys missing from the
// file take the defaults of modelForMissingKeys: the window's variant when it opens a file, which
// for a command is the variant the program starts with (kStartModel), or the first file's for a
// command that opens a second. No process-wide variant or record is read or set. On failure the
// window's message has been shown (standard error) and nothing is returned.
std::optional<DeviceSettings> OpenSettingsAsShown(const QString &path, qint16 modelForMissingKeys = kStartModel);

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

// Opens the file as OpenSettingsAsShown does and builds its image as a send would. Nothing when the
// file cannot be opened or the image cannot be built (both have been reported): an incomplete
// image is never handed out.
std::optional<ImageOfFile> BuildImageOfSettingsFile(const QString &path);
