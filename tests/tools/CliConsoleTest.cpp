// What cv7f-tool's console shows: the progress of a transfer on a terminal (through a
// pseudo-terminal made by script(1)) and into a pipe, and the message boxes it shares with the
// windows worded for a console, the port remedy said once.
#include "CliTestSupport.h"
#include "CliToolkit.h"
#include "ComuniStatus.h"
#include "Console.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "MadeUpAdapters.h"
#include "ManualPage.h"
#include "MemorySerial.h"
#include "NamedCase.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "Tool.h"
#include "ToolStartup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The lines a terminal shows for the bytes written to it: CR goes back to the line's start,
// ESC [ K clears to its end, LF starts a new line.
QStringList screenOf(const QString &bytes)
{
    QStringList screen;
    QString line;
    qsizetype column = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.mid(i, 3) == QStringLiteral("\x1b[K")) {
            line.truncate(column);
            i += 2;
        } else if (bytes.at(i) == QLatin1Char('\r')) {
            column = 0;
        } else if (bytes.at(i) == QLatin1Char('\n')) {
            screen << line;
            line.clear();
            column = 0;
        } else {
            line = line.left(column) + bytes.at(i) + line.mid(column + 1);
            ++column;
        }
    }
    if (!line.isEmpty())
        screen << line;
    return screen;
}

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

class CliConsole : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }

    TestFolder folder;
};

TEST_F(CliConsole, onATerminalTheProgressIsOneLineUpdatedInPlace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is not installed";
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    QStringList command{BuildBinDir() + QStringLiteral("/cv7f-tool"),
                        QStringLiteral("--program-folder"),
                        folder.path(),
                        QStringLiteral("send"),
                        settings,
                        QStringLiteral("--port"),
                        QStringLiteral("3")};
    for (QString &word : command)
        word = shellQuoted(word);
    QProcess terminal;
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    ASSERT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
    const QString bytes = QString::fromUtf8(terminal.readAllStandardOutput());

    // Drawn in place, step after step...
    EXPECT_TRUE(bytes.contains(QStringLiteral("\r転送中 100%\x1b[K"))) << bytes.toStdString();
    // ...the steps of the transfer log pass above it, each once and in order, and at the end it
    // is gone: no percentage is left standing on the screen.
    const QStringList screen = screenOf(bytes);
    const QStringList steps = textfile::readLines(TransferLogPath()).value_or(QStringList());
    ASSERT_GT(steps.size(), 10);
    QStringList stepsShown;
    for (const QString &line : screen) {
        if (steps.contains(line))
            stepsShown << line;
    }
    EXPECT_EQ(stepsShown, steps);
    for (const QString &line : screen)
        EXPECT_FALSE(line.contains(QStringLiteral("転送中"))) << line.toStdString();
    EXPECT_TRUE(screen.contains(QStringLiteral("設定内容の転送が終了しました。")));
}

TEST_F(CliConsole, intoAPipeTheProgressIsPlainLinesWithoutControlCharacters)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult r =
        RunTool(folder, {QStringLiteral("send"), settings, QStringLiteral("--port"), QStringLiteral("3")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const QString &text : {r.out, r.err}) {
        for (QChar c : text)
            EXPECT_TRUE(c == QLatin1Char('\n') || c.unicode() >= 0x20)
                << "control character " << int(c.unicode());
    }
    int last = -1;
    int shown = 0;
    for (const QString &line : r.err.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("転送中 ")))
            continue;
        const int percent = line.mid(4).chopped(1).toInt();
        EXPECT_GT(percent, last) << line.toStdString();
        last = percent;
        ++shown;
    }
    EXPECT_GT(shown, 2);
    EXPECT_EQ(last, 100);
}

struct WordingCase
{
    const char *name;
    QString window;
    QString console;
};

class ConsoleWording : public ::testing::TestWithParam<WordingCase>
{
};

TEST_P(ConsoleWording, asksForNoClick)
{
    const QString worded = CliToolkit::consoleWording(GetParam().window);
    EXPECT_EQ(worded, GetParam().console);
    EXPECT_FALSE(worded.contains(QStringLiteral("[OK]")));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ConsoleWording,
    ::testing::Values(
        WordingCase{"FailedTransfer",
                    QStringLiteral("設定内容の転送に失敗しました。\r\n[OK]"
                                   "ボタンをクリックしてから再び転送処理を行ってください。"),
                    QStringLiteral("設定内容の転送に失敗しました。\r\nもう一度転送して下さい。")},
        WordingCase{"ValidationReport",
                    QStringLiteral("以下の内容に誤りがあります\r\n\r\n定期通報の時間：1～99時間の範囲で入力し"
                                   "てください。\r\n\r\n"
                                   "[OK]ボタンを選択して、設定内容を修正して下さい。"),
                    QStringLiteral("以下の内容に誤りがあります\r\n\r\n定期通報の時間：1～99時間の範囲で入力し"
                                   "てください。\r\n\r\n"
                                   "設定ファイルを修正して下さい。")},
        WordingCase{"NothingToClick", QStringLiteral("通信ケーブルを接続して下さい。"),
                    QStringLiteral("通信ケーブルを接続して下さい。")}),
    named::CaseName());

// A port this user may not open: the port error and the transfer's message both carry the
// remedy; the console says it once.
TEST(CliConsoleRemedy, aPortThisUserMayNotOpenGetsItsRemedyOnce)
{
    TestFolder folder;
    SetProgramBaseName(QString::fromLatin1(kSharedProgramName));
    folder.installDataFiles();
    comm::MemorySerialBackend backend;
    backend.deviceList.append(cdc());
    backend.device(cdc().path);
    backend.device(kCdcById);
    backend.device(kCdcById).denyAccess(QStringLiteral("dialout"));
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, kCdcById}}));
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    CliToolkit kit;
    setToolkit(&kit);
    console::Capture capture;
    const int status =
        RunTool(QStringList{QStringLiteral("cv7f-tool"), QStringLiteral("--program-folder"), folder.path(),
                            QStringLiteral("send"), settings, QStringLiteral("--port"), QStringLiteral("3")});
    setToolkit(nullptr);

    EXPECT_EQ(status, 1);
    const QString remedy = ports::portPermissionLine(3);
    ASSERT_FALSE(remedy.isEmpty());
    EXPECT_EQ(capture.err.count(remedy), 1) << capture.err.toStdString();
    EXPECT_TRUE(capture.err.contains(QStringLiteral("ポートオープンエラー: 選択されているポートは使用中")))
        << capture.err.toStdString();
}

// The logs are code page 932 with CR LF for the windows; log prints them for a terminal.
struct LogCase
{
    const char *name;
    QStringList arguments;
    int status;
    QString out;
};

class LogCommandRun : public CliConsole, public ::testing::WithParamInterface<LogCase>
{
};

TEST_P(LogCommandRun, printsTheLogInUtf8WithLfAndLeavesTheFileAsItIs)
{
    const QStringList systemLog{QStringLiteral("2026/12/15 09:00:00 ｿｳｺ 起動"),
                                QStringLiteral("!A7 通話中ON"), QStringLiteral("エラー：接続断")};
    const QStringList transferLog{QStringLiteral("日時：2026/12/15 09:05"), QStringLiteral("結果：成功")};
    ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("SYSTEM.LOG")), systemLog));
    ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("転送LOG.TXT")), transferLog));
    const QByteArray before = textfile::encodeLines(systemLog);

    const LogCase &c = GetParam();
    const ToolResult r = RunTool(folder, QStringList{QStringLiteral("log")} + c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(textfile::readBytes(folder.filePath(QStringLiteral("SYSTEM.LOG"))).value_or(QByteArray()),
              before);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LogCommandRun,
    ::testing::Values(LogCase{"SystemByDefault",
                              {},
                              0,
                              QStringLiteral("2026/12/15 09:00:00 ｿｳｺ 起動\n!A7 通話中ON\nエラー：接続断\n")},
                      LogCase{"LastLines",
                              {QStringLiteral("system"), QStringLiteral("-n"), QStringLiteral("2")},
                              0,
                              QStringLiteral("!A7 通話中ON\nエラー：接続断\n")},
                      LogCase{"MoreLinesThanTheLogHas",
                              {QStringLiteral("-n"), QStringLiteral("9")},
                              0,
                              QStringLiteral("2026/12/15 09:00:00 ｿｳｺ 起動\n!A7 通話中ON\nエラー：接続断\n")},
                      LogCase{"NoLines", {QStringLiteral("-n"), QStringLiteral("0")}, 0, QString()},
                      LogCase{"TransferLog",
                              {QStringLiteral("transfer")},
                              0,
                              QStringLiteral("日時：2026/12/15 09:05\n結果：成功\n")},
                      LogCase{"UnknownLog", {QStringLiteral("monitor")}, 3, QString()},
                      LogCase{"NegativeCount", {QStringLiteral("-n"), QStringLiteral("-1")}, 3, QString()}),
                         named::CaseName());

TEST_F(CliConsole, logOfAFileThatIsNoRegularFileIsRefused)
{
    const ToolResult missing = RunTool(folder, {QStringLiteral("log")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("ログファイルはまだありません")))
        << missing.err.toStdString();

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SYSTEM.LOG")));
    const ToolResult folderLog = RunTool(folder, {QStringLiteral("log")});
    EXPECT_EQ(folderLog.status, 1);
    EXPECT_TRUE(folderLog.out.isEmpty());
    EXPECT_TRUE(folderLog.err.contains(QStringLiteral("ログファイルを読めませんでした")))
        << folderLog.err.toStdString();
}

// A log larger than any the program now writes (one from before logs were bounded) is shown by
// its tail, never refused.
TEST_F(CliConsole, logOfAnyLengthShowsItsTail)
{
    QByteArray big;
    const QByteArray line = QByteArray(100, 'x') + "\r\n";
    while (big.size() < 12 * 1024 * 1024)
        big += line;
    big += textfile::encodeLines({QStringLiteral("2026/12/17 21:00:00 最後の行")});
    folder.writeBytes(QStringLiteral("SYSTEM.LOG"), big);
    const ToolResult r = RunTool(folder, {QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("2")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromLatin1(line.chopped(2)) + QStringLiteral("\n2026/12/17 21:00:00 最後の行\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("古い行は省きました"))) << r.err.toStdString();
}

QString toolManualPage()
{
    QFile page(QStringLiteral(CV7F_SOURCE_DIR "/packaging/man/cv7f-tool.1"));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// The commands the help lists under "コマンド:".
QStringList commandsListed(const ToolResult &help)
{
    const QStringList lines = help.outLines();
    const qsizetype start = lines.indexOf(QStringLiteral("コマンド:"));
    QStringList commands;
    if (start < 0)
        return commands;
    static const QRegularExpression entry(QStringLiteral("^  ([a-z][a-z-]*)(?: |$)"));
    for (qsizetype i = start + 1; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        if (const QRegularExpressionMatch m = entry.match(lines.at(i)); m.hasMatch())
            commands << m.captured(1);
    }
    return commands;
}

// The manual page keeps up with the program: every command the help lists has its entry.
TEST_F(CliConsole, everyCommandOfTheHelpHasItsEntryInTheManualPage)
{
    const QString manual = toolManualPage();
    ASSERT_FALSE(manual.isEmpty());

    const ToolResult help = RunTool(folder, {QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    const QStringList commands = commandsListed(help);
    ASSERT_GE(commands.size(), 10) << help.out.toStdString();
    for (const QString &command : commands) {
        // An entry of COMMANDS: a tagged paragraph whose tag starts with the command's name.
        const QRegularExpression tag(QStringLiteral("\\.TP\n\\.B[IR]? \"?") + command +
                                     QStringLiteral("[ \"\n]"));
        EXPECT_TRUE(manual.contains(tag)) << command.toStdString();
    }
}

// ... and its OPTIONS are the options the help names, no more and no fewer: those of the list of
// commands and of every command's own help, and the two that ask for help, which no help text
// names but the tool takes before a command and after one.
TEST_F(CliConsole, theManualPagesOptionsAreTheOptionsTheHelpNames)
{
    const QStringList options = manpage::section(toolManualPage(), QStringLiteral("OPTIONS"));
    ASSERT_FALSE(options.isEmpty());
    const QStringList documented = manpage::optionsNamed(manpage::tags(options).join(QLatin1Char('\n')));

    const ToolResult help = RunTool(folder, {QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    QString texts = help.out;
    for (const QString &command : commandsListed(help)) {
        // "help" is the list itself, no command with a help of its own.
        if (command == QLatin1String("help"))
            continue;
        const ToolResult own = RunTool(folder, {QStringLiteral("help"), command});
        EXPECT_EQ(own.status, 0) << command.toStdString();
        texts += own.out;
    }
    const QString sendHelp = RunTool(folder, {QStringLiteral("help"), QStringLiteral("send")}).out;
    const QStringList askForHelp{QStringLiteral("-h"), QStringLiteral("--help")};
    for (const QString &option : askForHelp) {
        EXPECT_EQ(RunTool(folder, {option}).out, help.out) << option.toStdString();
        EXPECT_EQ(RunTool(folder, {QStringLiteral("send"), option}).out, sendHelp) << option.toStdString();
    }
    QStringList named = manpage::optionsNamed(texts);
    for (const QString &option : askForHelp) {
        if (!named.contains(option))
            named << option;
    }
    ASSERT_GE(named.size(), 10) << texts.toStdString();

    for (const QString &option : named)
        EXPECT_TRUE(documented.contains(option))
            << option.toStdString() << ": named by the help, not under OPTIONS";
    for (const QString &option : documented)
        EXPECT_TRUE(named.contains(option)) << option.toStdString() << ": under OPTIONS, named by no help";
}

} // namespace
