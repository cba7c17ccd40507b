/*
 * Opens a settings file as shown in the window, runs the checks made before a transfer and prints
 * what they find. The record stays local, so the program's own settings are left alone.
 */
#include "ValidateCommand.h"

#include "Console.h"
#include "ExitStatus.h"
#include "ProgramFolder.h"
#include "RecordAsShown.h"
#include "ReferenceLists.h"
#include "Validation.h"

QString ValidateCommand::description() const
{
    return QStringLiteral("設定ファイルを開き、本体への転送前と同じチェックを行います。誤りがあれば 1 行に 1 "
                          "件ずつ表示し、終了コード 1 で終わります。");
}

int ValidateCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 1))
        return *end;

    const std::optional<DeviceSettings> record = OpenSettingsAsShown(parser.positionalArguments().at(0));
    if (!record)
        return exitstatus::Failed;
    const ValidationResult result = ValidateBeforeTransfer(*record);
    if (result.hasErrors()) {
        // The heading goes to the error stream, so redirected output holds just the problem lines
        // and notes.
        console::err(kValidationTitle + QStringLiteral(": 以下の内容に誤りがあります"));
        for (const QString &line : result.lines)
            console::out(line);
    }
    // What the device will not hold stops nothing, but is said after the problems.
    for (const QString &note : result.notes)
        console::out(note);
    // Notes alone still end with the status for success.
    return result.hasErrors() ? exitstatus::Failed : exitstatus::Done;
}
