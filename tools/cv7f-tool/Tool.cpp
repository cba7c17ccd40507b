/*
 * Turns a command line into the run of one command and an exit status. RunTool sets the program's
 * name and the port map, applies the leading folder options, answers version and help requests
 * itself, and hands the remaining arguments to the command whose name matches. One list of command
 * objects serves both the help and the dispatch. A line that names no known command ends in
 * usageError, while a VbError or standard exception that escapes a command is reported by
 * runCommand and becomes the failure status.
 */
#include "Tool.h"

#include "BatchCommand.h"
#include "Console.h"
#include "DecodeCommand.h"
#include "DiffCommand.h"
#include "DumpCommand.h"
#include "ExitStatus.h"
#include "ImageCommand.h"
#include "LogCommand.h"
#include "MonitorCommand.h"
#include "PortPreferences.h"
#include "PortsCommand.h"
#include "ProgramFolder.h"
#include "ProgramFolderOption.h"
#include "ReceiveCommand.h"
#include "SendCommand.h"
#include "SheetCommand.h"
#include "SysLog.h"
#include "ToolStartup.h"
#include "ValidateCommand.h"
#include "VbError.h"
#include "VerifyCommand.h"
#include "Version.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {


// A command not added here can be neither run nor listed. The general help shows the commands in
// this order.
std::vector<std::unique_ptr<Command>> makeCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<ImageCommand>());
    commands.push_back(std::make_unique<DumpCommand>());
    commands.push_back(std::make_unique<ValidateCommand>());
    commands.push_back(std::make_unique<SendCommand>());
    commands.push_back(std::make_unique<BatchCommand>());
    commands.push_back(std::make_unique<ReceiveCommand>());
    commands.push_back(std::make_unique<VerifyCommand>());
    commands.push_back(std::make_unique<DecodeCommand>());
    commands.push_back(std::make_unique<SheetCommand>());
    commands.push_back(std::make_unique<DiffCommand>());
    commands.push_back(std::make_unique<MonitorCommand>());
    commands.push_back(std::make_unique<PortsCommand>());
    commands.push_back(std::make_unique<LogCommand>());
    return commands;
}

QString usageLine()
{
    return QStringLiteral("使い方: cv7f-tool [--program-folder フォルダ] コマンド [引数...]");
}

QString helpText(const std::vector<std::unique_ptr<Command>> &commands)
{
    QString text =
        usageLine() + QStringLiteral("\n") +
        QStringLiteral("Corvane 7A/7F 設定ソフトのコマンドライン版です。設定ソフトと同じ DEFAULT.CFG と"
                       "設定（cv7f.CFG のポート選択、IgnoreErrors、ポート割当）を使います。\n\nコマンド:\n");
    // The ten characters cut off are the length of "cv7f-tool " with its space, so a change to how
    // a command's usage line begins must be matched here.
    for (const auto &command : commands)
        text += QStringLiteral("  ") + command->usageLine().mid(10) + QStringLiteral("\n      ") +
                command->description() + QLatin1Char('\n');
    text += QStringLiteral("  help [コマンド]\n      この説明、またはコマンドの説明を表示します。\n\n"
                           "共通オプション:\n"
                           "  --program-folder フォルダ  DEFAULT.CFG、cv7f.CFG、ログをこのフォルダで使う"
                           "（省略時は cv7f-tool のあるフォルダ。インストールしたときは DEFAULT.CFG を"
                           "インストール先の share/cv7f から読み、cv7f.CFG とログは利用者ごとのフォルダ"
                           " ~/.local/share/cv7f に置く）\n"
                           "  --version                 バージョンを表示します。\n\n"
                           "終了コード:\n"
                           "  0  終了\n"
                           "  1  拒否された、または失敗した（理由は標準エラー出力）\n"
                           "  2  本体のバージョンに対応していない\n"
                           "  3  コマンドラインの誤り\n");
    return text;
}

// Matches the exact name, case included. The pointer still belongs to the list, so it must not be
// deleted or outlive it, and it is null for an unknown name.
Command *findCommand(const std::vector<std::unique_ptr<Command>> &commands, const QString &name)
{
    for (const auto &command : commands) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

int usageError(const QString &message)
{
    console::err(message);
    console::err(usageLine());
    console::err(QStringLiteral("コマンドの一覧は cv7f-tool --help で表示します。"));
    return exitstatus::Usage;
}

// An unexpected run-time error ends the command as the windows end a handler: reported and logged.
int runCommand(Command &command, const QStringList &args)
{
    // A VbError keeps its own number in the report, while other standard exceptions are reported
    // under 0. Both then fall through to the failure status below.
    try {
        return command.execute(args);
    } catch (const VbError &e) {
        ReportError(e.number, e.description, QStringLiteral("cv7f-tool."), 0);
    } catch (const std::exception &e) {
        ReportError(0, QString::fromLocal8Bit(e.what()), QStringLiteral("cv7f-tool."), 0);
    }
    return exitstatus::Failed;
}

} // namespace

int RunTool(const QStringList &arguments)
{
    SetProgramBaseName(QString::fromLatin1(kSharedProgramName));
    // The serial layer's port map is the one the preferences file keeps, as for cv7f.
    ports::usePreferencesPortMap();
    const std::vector<std::unique_ptr<Command>> commands = makeCommands();

    const ProgramFolderOptions leading = SplitProgramFolderOptions(arguments.mid(1));
    // Each folder is checked just before it is set: with "--program-folder A --program-folder B",
    // a missing B is refused when A has already been set.
    for (const QString &folder : leading.folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return usageError(QStringLiteral("プログラムフォルダがありません: ") + folder);
        SetProgramFolder(folder);
    }
    // Tested after the loop, so with "--program-folder X --program-folder" a missing X is the
    // error reported, not the dangling option.
    if (leading.incomplete)
        return usageError(QStringLiteral("--program-folder にはフォルダを指定して下さい。"));
    QStringList args = leading.rest;

    if (args.isEmpty())
        return usageError(QStringLiteral("コマンドを指定して下さい。"));
    const QString first = args.first();
    if (first == QLatin1String("--version")) {
        console::out(QStringLiteral("cv7f-tool ") + QString::fromLatin1(version::kText));
        return exitstatus::Done;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        // Only the word help looks at a second argument: "help send" describes that one command,
        // while "--help send" prints the general text.
        if (first == QLatin1String("help") && args.size() >= 2) {
            if (Command *command = findCommand(commands, args.at(1))) {
                console::out(command->helpText().chopped(1));
                return exitstatus::Done;
            }
            return usageError(QStringLiteral("不明なコマンドです: ") + args.at(1));
        }
        // The text ends in a newline of its own, which is dropped before printing.
        console::out(helpText(commands).chopped(1));
        return exitstatus::Done;
    }
    Command *command = findCommand(commands, first);
    if (!command)
        return usageError(QStringLiteral("不明なコマンドです: ") + first);
    return runCommand(*command, args);
}
