#include "ReceiveCommand.h"

#include "Console.h"
#include "ConsoleTransfer.h"
#include "DeviceSettings.h"
#include "ExitStatus.h"
#include "Globals.h"
#include "ModelOption.h"
#include "OutputFiles.h"
#include "RecordAsShown.h"

#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString kForce = QStringLiteral("force");

// True, after a message, when the settings file cannot be made where the path puts it: its
// folder is missing, is no folder, or does not take a new file. Asked before the device is
// touched, as a read whose result cannot be kept is no use. The folder is tried with a file of
// its own, as the save makes one beside the target; permissions alone do not tell (a read-only
// file system, or a folder that refuses new files whatever its mode says).
bool refuseUnwritableFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo info(folder);
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("設定ファイルを保存するフォルダがありません: ");
    else if (!info.isDir())
        problem = QStringLiteral("設定ファイルの保存先がフォルダではありません: ");
    else if (QTemporaryFile probe(folder + QStringLiteral("/.cv7f-XXXXXX")); !probe.open())
        problem = QStringLiteral("設定ファイルを保存するフォルダに書き込めません: ");
    if (problem.isEmpty())
        return false;
    console::err(problem + folder);
    console::err(QStringLiteral("本体からは読み込んでいません。"));
    return true;
}

} // namespace

QString ReceiveCommand::description() const
{
    return QStringLiteral("本体から設定を読み込み、設定ファイルに保存します。転送の記録を標準出力に、"
                          "進み具合とメッセージを標準エラー出力に表示します。Ctrl+C で中止します。");
}

QList<QCommandLineOption> ReceiveCommand::options() const
{
    QList<QCommandLineOption> list = ConsoleTransfer::portOptions();
    list << ModelOption(QStringLiteral(
                "読み込む本体の機種（省略時は F。--auto のときは、つながった本体の機種になる）"))
         << QCommandLineOption(
                kForce, QStringLiteral("既にある設定ファイルを上書きする（元のファイルは backup.ini へ）"));
    return list;
}

int ReceiveCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 1))
        return *end;
    ConsoleTransfer::PortChoice choice;
    qint16 modelType = 0;
    QString problem;
    if (!ConsoleTransfer::readPortChoice(parser, choice, &problem) ||
        !ReadModelOption(parser, modelType, &problem))
        return usageError(problem);
    const QString path = parser.positionalArguments().at(0);
    const bool overwrite = parser.isSet(kForce);
    // Refused before the device is touched: a read whose result cannot be kept is no use.
    if (RefuseExistingFile(path, overwrite) || refuseUnwritableFolder(path))
        return exitstatus::Failed;

    G_ModelType = modelType;
    SetDefaultSettings(G_Settings);
    ConsoleTransfer transfer(true, choice);
    const int status = transfer.finish(transfer.run());
    if (status != exitstatus::Done)
        return status;

    // A device that holds no settings finishes the read without giving any: nothing is saved.
    if (transfer.engine().DeviceHeldNoSettings()) {
        console::err(QStringLiteral("本体に設定が書き込まれていません。設定ファイルは保存しませんでした。"));
        return exitstatus::Failed;
    }
    if (!transfer.engine().SettingsReplaced()) {
        console::err(QStringLiteral("本体の設定を読み取れませんでした。設定ファイルは保存しませんでした。"));
        return exitstatus::Failed;
    }

    if (!SaveSettingsAs(path, overwrite, RecordAsShown(G_Settings)))
        return exitstatus::Failed;
    console::err(model::productName(G_ModelType) + QStringLiteral(" の設定を ") + path +
                 QStringLiteral(" に保存しました。"));
    return exitstatus::Done;
}
