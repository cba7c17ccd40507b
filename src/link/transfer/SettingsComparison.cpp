#include "SettingsComparison.h"

#include "EepromImage.h"
#include "SettingsFile.h"

#include <array>

QList<SettingsDifference> CompareWithDevice(const DeviceSettings &file, const DeviceSettings &device)
{
    // What the device would hold after a write of the file: the fields the image does not carry
    // keep the device record's values, so they never count as differences.
    DeviceSettings written = device;
    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 length = BuildEepromImage(file, image);
    if (length == eeprom::kBuildFailed || !ReadEepromImage(image, written))
        written = file;

    const auto fileValues = settingsfile::keyValues(file);
    const auto writtenValues = settingsfile::keyValues(written);
    const auto deviceValues = settingsfile::keyValues(device);
    QList<SettingsDifference> differences;
    for (qsizetype i = 0; i < deviceValues.size(); ++i) {
        if (writtenValues[i].second != deviceValues[i].second)
            differences.append({deviceValues[i].first, fileValues[i].second, deviceValues[i].second});
    }
    return differences;
}
