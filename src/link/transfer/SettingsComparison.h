// Two settings records against each other — a file's and a device's, or two files' — judged on
// what the device's memory can hold: the keys whose values differ.
#pragma once

#include "DeviceSettings.h"

#include <QList>
#include <QString>

struct SettingsDifference
{
    QString key;        // the settings-file key
    QString value;      // the record's, as its settings file holds it
    QString otherValue; // the other record's (the device's, or the other file's), the same way
};

// The keys, in the order a saved file holds them, whose values differ between the file's record
// and the record read from a device. The file's record first goes through the device's image as
// a write and a read would take it, so that what the image does not carry (the window's own
// choices, blanks the image drops) is not reported; a record whose image cannot be built is
// compared as it stands.
QList<SettingsDifference> CompareWithDevice(const DeviceSettings &file, const DeviceSettings &device);

// The same for two settings files' records: both go through the image onto the same fields
// outside it (the first record's), so that two files differ only where devices written with them
// would. A key differing only in what the device cannot hold is no difference. Records of
// different variants are the caller's to refuse.
QList<SettingsDifference> CompareSettingsFiles(const DeviceSettings &first, const DeviceSettings &second);
