// A device's settings against a settings file's: the keys whose values differ, judged on what the
// device's memory can hold.
#pragma once

#include "DeviceSettings.h"

#include <QList>
#include <QString>

struct SettingsDifference
{
    QString key;         // the settings-file key
    QString fileValue;   // as the file holds it
    QString deviceValue; // as a file of the device's settings would hold it
};

// The keys, in the order a saved file holds them, whose values differ between the file's record
// and the record read from a device. The file's record first goes through the device's image as
// a write and a read would take it, so that what the image does not carry (the window's own
// choices, blanks the image drops) is not reported; a record whose image cannot be built is
// compared as it stands.
QList<SettingsDifference> CompareWithDevice(const DeviceSettings &file, const DeviceSettings &device);
