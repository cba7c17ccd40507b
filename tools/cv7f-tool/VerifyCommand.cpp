#include "VerifyCommand.h"

#include "Console.h"
#include "ConsoleTransfer.h"
#include "DeviceSettings.h"
#include "ExitStatus.h"
#include "Globals.h"
#include "RecordAsShown.h"
#include "SettingsComparison.h"
#include "Validation.h"

QString VerifyCommand::description() const
{
    return QStringLiteral("本体から設定を読み込み、設定ファイルの内容と比べます。ファイルは書きません。"
                          "違う項目を「項目名: ファイルの値 → 本体の値」の形で一行ずつ標準出力に表示します"
                          "（同じなら終了コード 0、違いがあれば 1）。");
}

QList<QCommandLineOption> VerifyCommand::options() const
{
    return ConsoleTransfer::portOptions();
}

int VerifyCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    ConsoleTransfer::PortChoice choice;
    DeviceSettings file;
    if (const std::optional<int> end = beginFileTransfer(parser, args, choice, file))
        return *end;

    // The read replaces G_Settings only; the file's record stays as it was opened.
    SetDefaultSettings(G_Settings);
    ConsoleTransfer transfer(true, choice);
    // Standard output holds the differences only.
    transfer.setEchoSteps(false);
    const int status = transfer.finish(transfer.run());
    if (status != exitstatus::Done)
        return status;
    if (transfer.engine().DeviceHeldNoSettings()) {
        console::err(QStringLiteral("本体に設定が書き込まれていません。"));
        return exitstatus::Failed;
    }
    if (!transfer.engine().SettingsReplaced()) {
        console::err(QStringLiteral("本体の設定を読み取れませんでした。"));
        return exitstatus::Failed;
    }
    // Detection reads a device of either variant; its settings are never those of a file of the
    // other one, whatever the keys they share say.
    if (G_ModelType != file.intModelType) {
        console::err(QStringLiteral("本体は ") + model::productName(G_ModelType) +
                     QStringLiteral(" で、設定ファイルは ") + model::productName(file.intModelType) +
                     QStringLiteral(" の設定です。機種が違うため比べられません。"));
        return exitstatus::Failed;
    }

    const QList<SettingsDifference> differences = CompareWithDevice(file, RecordAsShown(G_Settings));
    for (const SettingsDifference &d : differences)
        console::out(console::escaped(d.key + QStringLiteral(": ") + d.value + QStringLiteral(" → ") + d.otherValue));
    // The file is judged as a device written with it would hold it; what it would not hold is
    // said, so that "the same" does not hide it.
    for (const QString &note : DeviceTextNotes(file))
        console::err(console::escaped(parser.positionalArguments().at(0) + QStringLiteral(": ") + note));
    if (differences.isEmpty()) {
        console::err(QStringLiteral("本体の設定は設定ファイルと同じです。"));
        return exitstatus::Done;
    }
    console::err(QStringLiteral("本体の設定は設定ファイルと %1 項目違います。").arg(differences.size()));
    return exitstatus::Failed;
}
