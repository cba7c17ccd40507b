// The checks a settings file passes before it is written into a device: it opens as the main
// window opens it, it holds settings, and the record as shown passes the checks of the transfer
// command. They work on the file alone: the current record and variant of the program stay as
// they are, so a window can check files while the main window holds its own record.
#pragma once

#include "DeviceSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

struct TransferFileCheck
{
    // The record as the pages would show it; nothing when the file cannot be sent at all.
    std::optional<DeviceSettings> record;
    // Why the file cannot be sent at all (it cannot be read, or holds no settings); "" otherwise.
    QString refusal;
    // The problems the checks found, one line each, as the error box lists them.
    QStringList problems;
    // What the device will not hold as the file shows it (see DeviceTextNotes): no problems.
    QStringList notes;

    // True when the file can be written into a device: it opened, and the checks found nothing
    // or the errors are to be ignored.
    bool sendable(bool ignoreErrors) const { return record && (problems.isEmpty() || ignoreErrors); }
};

// Opens and checks the file. Keys missing from the file take the defaults of currentModel, as
// the window does with its current variant.
TransferFileCheck CheckFileForTransfer(const QString &path, qint16 currentModel);

// True when the file names at least one key of the record in its section [設定]: a file without
// any (empty, or as a write that failed can leave it) holds no settings, and sending the defaults
// in its place would pass them off as the file's.
bool SettingsFileHoldsSettings(const QString &path, qint16 currentModel);


// One line for a row of a list: the refusal, or the first problem and how many follow.
QString TransferFileCheckSummary(const TransferFileCheck &check);
