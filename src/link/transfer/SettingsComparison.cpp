#include "SettingsComparison.h"

#include "EepromImage.h"
#include "SettingsFile.h"

#include <array>

namespace {

// What a device holding base would hold after a write of record: the fields the image does not
// carry keep base's values. The record as it stands when its image cannot be built.
DeviceSettings asWritten(const DeviceSettings &record, const DeviceSettings &base)
{
    DeviceSettings written = base;
    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 length = BuildEepromImage(record, image);
    if (length == eeprom::kBuildFailed || !ReadEepromImage(image, written))
        return record;
    return written;
}

// The keys whose values differ between the judged records, with the values of the shown ones.
QList<SettingsDifference> differencesOf(const DeviceSettings &judged, const DeviceSettings &otherJudged,
                                        const DeviceSettings &shown, const DeviceSettings &otherShown)
{
    const auto judgedValues = settingsfile::keyValues(judged);
    const auto otherJudgedValues = settingsfile::keyValues(otherJudged);
    const auto values = settingsfile::keyValues(shown);
    const auto otherValues = settingsfile::keyValues(otherShown);
    QList<SettingsDifference> differences;
    for (qsizetype i = 0; i < judgedValues.size(); ++i) {
        if (judgedValues[i].second != otherJudgedValues[i].second)
            differences.append({values[i].first, values[i].second, otherValues[i].second});
    }
    return differences;
}

} // namespace

QList<SettingsDifference> CompareWithDevice(const DeviceSettings &file, const DeviceSettings &device)
{
    return differencesOf(asWritten(file, device), device, file, device);
}

QList<SettingsDifference> CompareSettingsFiles(const DeviceSettings &first, const DeviceSettings &second)
{
    return differencesOf(asWritten(first, first), asWritten(second, first), first, second);
}
