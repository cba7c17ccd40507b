/*
 * Decides whether a settings file may go into a device, and with which record.
 * CheckFileForTransfer reads and parses the file, makes sure it holds at least one key, and stops
 * at the first refusal. A file that gets past this is normalized and then validated, and its
 * problems and notes come back beside the record. TransferFileCheckSummary condenses that result
 * into one line.
 */
#include "TransferFileCheck.h"

#include "CharKinds.h"
#include "Cls_Ini.h"
#include "ProgramFolder.h"
#include "RecordNormalization.h"
#include "ReferenceLists.h"
#include "SettingsFile.h"
#include "TextFile.h"
#include "Validation.h"

bool SettingsFileHoldsSettings(const QString &path, qint16 currentModel)
{
    Cls_Ini ini;
    ini.SetPath(path);
    ini.Read();
    DeviceSettings names;
    // This record serves only as a source of key names for the loop below; its default values are
    // not compared with anything.
    SetDefaultSettings(names, currentModel);
    // No value of a settings file holds this character, so it stands for a missing key.
    const QString missing(QChar(0x1));
    const QString section = settingsfile::sectionName();
    for (const auto &[key, value] : settingsfile::keyValues(names)) {
        if (ini.GetValue(section, key, missing) != missing)
            return true;
    }
    return false;
}

TransferFileCheck CheckFileForTransfer(const QString &path, qint16 currentModel)
{
    TransferFileCheck check;
    // Read without the boxes of the window's open: the reason becomes the row's.
    if (!FileExists(path)) {
        check.refusal = QStringLiteral("設定ファイルがありません。");
        return check;
    }
    FileError error;
    const std::optional<QByteArray> bytes = textfile::readBytes(path, &error);
    if (!bytes) {
        check.refusal = QStringLiteral("設定ファイルを読めません（") + error.text + QStringLiteral("）。");
        return check;
    }
    DeviceSettings record;
    QString badValue;
    switch (settingsfile::parse(*bytes, currentModel, record, &badValue)) {
    case settingsfile::ParseResult::Read:
        break;
    case settingsfile::ParseResult::NotSettings:
        check.refusal = QStringLiteral("設定ファイルではありません（[") + settingsfile::sectionName() +
                        QStringLiteral("] の項目がありません）。");
        return check;
    case settingsfile::ParseResult::BadValue:
        check.refusal = QStringLiteral("設定ファイルを開けません。") + badValue;
        return check;
    case settingsfile::ParseResult::OtherModel:
        check.refusal = QStringLiteral("Corvane 7F の設定ファイルではありません。");
        return check;
    }
    // The key names are taken for the record's own variant, which parsing has just set, not for
    // currentModel.
    if (!SettingsFileHoldsSettings(path, record.intModelType)) {
        check.refusal = QStringLiteral("設定が入っていません（空のファイルか、[") +
                        settingsfile::sectionName() + QStringLiteral("] の項目がありません）。");
        return check;
    }
    // Must come before the validation: trailing blanks still count towards a message's length, so
    // an untrimmed text could be reported as too long.
    NormalizeRecordAsShown(record, CharKindTable::loadDefault());
    const ValidationResult checked = ValidateBeforeTransfer(record);
    check.problems = checked.lines;
    check.notes = checked.notes;
    // Set even when problems were found, so that sendable(true) can still let the file through;
    // the refusals above return without it.
    check.record = record;
    return check;
}

QString TransferFileCheckSummary(const TransferFileCheck &check)
{
    if (!check.refusal.isEmpty())
        return check.refusal;
    if (check.problems.isEmpty())
        return {};
    // With three problems the row shows the first one followed by " ほか 2 件".
    QString text = QStringLiteral("設定内容に誤りがあります：") + check.problems.first();
    if (check.problems.size() > 1)
        text += QStringLiteral(" ほか %1 件").arg(check.problems.size() - 1);
    return text;
}
