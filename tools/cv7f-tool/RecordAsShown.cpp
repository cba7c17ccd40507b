#include "RecordAsShown.h"

#include "CharKinds.h"
#include "Globals.h"
#include "RecordNormalization.h"
#include "SettingsFile.h"
#include "Toolkit.h"

std::optional<DeviceSettings> OpenSettingsAsShown(const QString &path)
{
    DeviceSettings record;
    if (settingsfile::read(path, G_ModelType, record) != 0) {
        MsgBox(path + QStringLiteral("は開けませんでした"), QStringLiteral("CV7F設定"), MsgButtons::Ok,
               MsgIcon::Exclamation);
        return std::nullopt;
    }
    G_ModelType = record.intModelType;
    return RecordAsShown(record);
}

DeviceSettings RecordAsShown(DeviceSettings record)
{
    NormalizeRecordAsShown(record, CharKindTable::loadDefault());
    return record;
}

std::optional<ImageOfFile> BuildImageOfSettingsFile(const QString &path)
{
    const std::optional<DeviceSettings> record = OpenSettingsAsShown(path);
    if (!record)
        return std::nullopt;
    G_Settings = *record;
    ImageOfFile result;
    result.length = MakeOutsideEEPROMData(result.image);
    if (result.length == eeprom::kBuildFailed)
        return std::nullopt;
    return result;
}
