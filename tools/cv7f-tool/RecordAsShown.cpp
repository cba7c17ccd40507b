#include "RecordAsShown.h"

#include "CharKinds.h"
#include "RecordNormalization.h"
#include "SettingsFile.h"
#include "TextFile.h"
#include "Toolkit.h"
#include "TransferFileCheck.h"

std::optional<DeviceSettings> OpenSettingsAsShown(const QString &path, qint16 modelForMissingKeys)
{
    DeviceSettings record;
    if (settingsfile::read(path, modelForMissingKeys, record) != 0) {
        // The window's words, and under them why: a value that cannot be read, or no file at all.
        QString text = path + QStringLiteral("は開けませんでした");
        QString problem = settingsfile::lastReadProblem();
        if (problem.isEmpty()) {
            // The reader gives no reason for a path that is missing, a folder or a link to
            // nothing: the file's own read says which.
            FileError error;
            if (!textfile::readBytes(path, &error))
                problem = error.text.isEmpty() ? QStringLiteral("ファイルがありません。") : error.text;
        }
        if (!problem.isEmpty())
            text += QStringLiteral("\r\n") + problem;
        MsgBox(text, QStringLiteral("CV7F設定"), MsgButtons::Ok, MsgIcon::Exclamation);
        return std::nullopt;
    }
    return RecordAsShown(record);
}

std::optional<DeviceSettings> OpenSettingsForTransfer(const QString &path)
{
    std::optional<DeviceSettings> record = OpenSettingsAsShown(path);
    if (record && !SettingsFileHoldsSettings(path, record->intModelType)) {
        MsgBox(path + QStringLiteral(" には設定が入っていません（空のファイルか、[") +
                   settingsfile::sectionName() + QStringLiteral("] の項目がありません）。") +
                   QStringLiteral("\r\n") +
                   QStringLiteral("設定ソフトで設定を作り直して保存してから、もう一度実行して下さい。"),
               QStringLiteral("CV7F設定"), MsgButtons::Ok, MsgIcon::Exclamation);
        return std::nullopt;
    }
    return record;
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
    ImageOfFile result;
    ImageError error;
    result.length = MakeEepromImage(*record, result.image, error);
    if (result.length == eeprom::kBuildFailed)
        return std::nullopt;
    return result;
}
