#include "SendCommand.h"

#include "ComuniStatus.h"
#include "ConsoleTransfer.h"
#include "ExitStatus.h"
#include "Preferences.h"
#include "RecordAsShown.h"
#include "Toolkit.h"
#include "ValidateCommand.h"
#include "Validation.h"

#include <QFileInfo>

namespace {
const QString kIgnoreErrors = QStringLiteral("ignore-errors");
// What a batch gives each of its sends: status lines in place of the steps, and a transfer log of
// the device's own.
const QString kStatusLines = QStringLiteral("status-lines");
const QString kTransferLog = QStringLiteral("transfer-log");

QCommandLineOption hidden(QCommandLineOption option)
{
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}
} // namespace

QString SendCommand::description() const
{
    return QStringLiteral("設定ファイルを開いてチェックし、本体に転送します。転送の記録を標準出力に、"
                          "進み具合とメッセージを標準エラー出力に表示します。Ctrl+C で中止します。");
}

QList<QCommandLineOption> SendCommand::options() const
{
    QList<QCommandLineOption> list = ConsoleTransfer::portOptions();
    list << QCommandLineOption(
        kIgnoreErrors, QStringLiteral("チェックで誤りが見つかっても転送する（設定の IgnoreErrors と同じ）"));
    list << hidden(QCommandLineOption(kStatusLines, QString()))
         << hidden(QCommandLineOption(kTransferLog, QString(), QStringLiteral("FILE")));
    return list;
}

int SendCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    ConsoleTransfer::PortChoice choice;
    DeviceSettings record;
    if (const std::optional<int> end = beginFileTransfer(parser, args, choice, record))
        return *end;
    // The write sends the program's record, as the window's transfer command does.
    G_Settings = record;

    // As the transfer command: the report is shown in any case; IgnoreErrors lets the transfer go on.
    const ValidationResult checked = ValidateBeforeTransfer(G_Settings);
    if (checked.hasErrors()) {
        MsgBox(ValidationReportText(checked.lines, checked.notes), kValidationTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        if (!parser.isSet(kIgnoreErrors) && !GetIgnoreErrors())
            return exitstatus::Failed;
    }

    if (parser.isSet(kTransferLog))
        SetTransferLogPath(parser.value(kTransferLog));
    ConsoleTransfer transfer(false, choice);
    // The file sent is what the device's previous settings are noted as written over with.
    transfer.engine().SetWrittenFile(QFileInfo(parser.positionalArguments().at(0)).absoluteFilePath(), false);
    transfer.setStatusLines(parser.isSet(kStatusLines));
    if (parser.isSet(kStatusLines))
        transfer.cancelWhenInputCloses();
    return transfer.finish(transfer.run());
}
