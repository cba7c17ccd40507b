// The unpacked package's cv7f, started as the desktop entry starts it, on the offscreen platform
// with a HOME of its own. A probe loaded into the process reports what it shows (WindowProbe.cpp).
#include "Caption.h"
#include "Globals.h"
#include "TextFile.h"
#include "UnpackedPackage.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>

namespace {

// Takes the first line that starts with "Exec=", whatever group it stands in. An unreadable file
// and a missing line both give an empty string, which startFromDesktopEntry turns into an error
// text instead of a run.
QString desktopExec(const QString &root)
{
    const auto lines =
        textfile::readLines(root + QStringLiteral("/usr/share/applications/jp.corvane.cv7f.desktop"))
            .value_or(QStringList{});
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return {};
}

struct Started
{
    // When the command can't be started, err holds the reason and reports stays empty, so a test
    // that prints err on failure shows why.
    Ran ran;
    // The probe's reports, without their "PROBE " prefix.
    QStringList reports;
};

// Runs the desktop entry's command from the tree, with the file for %f (or none).
Started startFromDesktopEntry(const QString &root, const TestHome &home, const QString &file = {})
{
    // Words are cut at spaces and quotes are not interpreted, so this works for an Exec line
    // without quoted arguments.
    QStringList words = desktopExec(root).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Started started;
    if (words.isEmpty()) {
        started.ran.err = QStringLiteral("no Exec line");
        return started;
    }
    QStringList arguments;
    // With "cv7f %f" and a file, the path becomes one argument even if it contains spaces. Without
    // a file the placeholder is dropped, not passed as an empty argument.
    for (const QString &word : words.mid(1)) {
        if (word != QLatin1String("%f"))
            arguments << word;
        else if (!file.isEmpty())
            arguments << file;
    }
    const QString bin = root + QStringLiteral("/usr/bin");
    QProcessEnvironment env = home.environment();
    // The package's own folder comes first, so a program looked up by name in the child is found
    // there before any installed on the machine.
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CV7F_WINDOW_PROBE));
    // With an explicit folder list the search leaves PATH aside, so a bare command name must be
    // found in the package itself.
    const QString program = QStandardPaths::findExecutable(words.first(), {bin});
    if (program.isEmpty()) {
        started.ran.err = words.first() + QStringLiteral(" is not in the package");
        return started;
    }
    started.ran = RunProgram(program, arguments, env);
    // The reports arrive on standard error, mixed with other messages. "PROBE WINDOW" followed by
    // a tab and a caption loses its first 6 characters. The order of arrival is kept, so tests can
    // check what was shown first.
    for (const QString &line : started.ran.err.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("PROBE ")))
            started.reports << line.mid(6);
    }
    return started;
}

QString logText(const QString &path)
{
    // The marker keeps a log that can't be read apart from one that is empty.
    return textfile::readLines(path)
        .value_or(QStringList{QStringLiteral("<missing>")})
        .join(QLatin1Char('\n'));
}

// A writable copy of the unpacked tree, made read-only after the change and removed at the end.
class TreeCopy
{
public:
    // m_root is built from m_dir, so m_dir must stay declared before it.
    explicit TreeCopy(const QString &root) : m_root(m_dir.filePath(QStringLiteral("root")))
    {
        // The target doesn't exist yet, so cp makes it the copy itself instead of putting the tree
        // inside it. The -a option keeps the permissions, so a read-only source needs the next
        // step before a test can change the copy.
        m_made = RunProgram(QStringLiteral("cp"), {QStringLiteral("-a"), root, m_root}).status == 0;
        SetTreeWritable(m_root, true);
    }
    // Runs before the members are destroyed, so the folders can be written again when m_dir
    // deletes them. Entries of a read-only folder can't be removed by an ordinary user.
    ~TreeCopy() { SetTreeWritable(m_root, true); }
    TreeCopy(const TreeCopy &) = delete;
    TreeCopy &operator=(const TreeCopy &) = delete;

    // A constructor can't use ASSERT, so a failed cp is only recorded here. Check this before
    // using the tree.
    bool made() const { return m_made; }
    QString root() const { return m_root; }
    QString file(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QString m_root;
    bool m_made = false;
};

using InstalledProgram = PackageTest;

TEST_F(InstalledProgram, showsTheMainWindowWithItsNormalCaption)
{
    TestHome home;
    const Started started = startFromDesktopEntry(package().root, home);
    EXPECT_TRUE(started.ran.finished);
    EXPECT_EQ(started.ran.status, 0) << started.ran.err.toStdString();
    // The whole list is compared, so an unexpected box or a second window fails the test too.
    EXPECT_EQ(started.reports,
              QStringList{QStringLiteral("WINDOW\t") + WindowCaption(QString(), model::FType)})
        << started.ran.err.toStdString();
    EXPECT_TRUE(QFileInfo(home.userFolder()).isDir());
    expectTreeUnchanged();
}

TEST_F(InstalledProgram, opensTheSettingsFileTheDesktopPasses)
{
    TestHome home;
    const QString site = home.filePath(QStringLiteral("SITE.INI"));
    // The model number leads to the AType caption below, while a start without a file gives FType.
    // The caption therefore shows that the content was read, not only the name.
    ASSERT_TRUE(textfile::writeLines(site, {QStringLiteral("[設定]"), QStringLiteral("Corvane の機種=5")}));

    const Started started = startFromDesktopEntry(package().root, home, site);
    EXPECT_EQ(started.ran.status, 0) << started.ran.err.toStdString();
    EXPECT_EQ(started.reports, QStringList{QStringLiteral("WINDOW\t") + WindowCaption(site, model::AType)})
        << started.ran.err.toStdString();
    EXPECT_TRUE(logText(home.userFile(QStringLiteral("cv7f.CFG"))).contains(site))
        << "a recent file of this user";
    expectTreeUnchanged();
}

TEST_F(InstalledProgram, aFileThatCannotBeOpenedIsReportedOverTheUntitledWindow)
{
    TestHome home;
    const QString missing = home.filePath(QStringLiteral("NONE.INI"));
    const Started started = startFromDesktopEntry(package().root, home, missing);
    EXPECT_EQ(started.ran.status, 0);
    // The box must come before the window, and the status is still 0. The outer parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(started.reports,
              (QStringList{QStringLiteral("BOX\tCV7F設定\t") + missing + QStringLiteral("は開けませんでした"),
                           QStringLiteral("WINDOW\t") + WindowCaption(QString(), model::FType)}))
        << started.ran.err.toStdString();
}

TEST_F(InstalledProgram, withoutTheInstalledDefaultCfgBothProgramsEndWithTheStartupError)
{
    // The file is removed from a copy because the unpacked package itself has to stay unchanged.
    TreeCopy copy(package().root);
    ASSERT_TRUE(copy.made());
    ASSERT_TRUE(QFile::remove(copy.file(QStringLiteral("usr/share/cv7f/DEFAULT.CFG"))));
    // Must follow the removal, and makes the program meet a tree it can't write to, as in an
    // installation.
    SetTreeWritable(copy.root(), false);
    TestHome home;

    const Started started = startFromDesktopEntry(copy.root(), home);
    // The box shows the text's CR LF as one line break.
    EXPECT_EQ(started.ran.status, 1);
    // The doubled backslash stands for a backslash and the letter n, so a text of two lines is
    // still one report line.
    EXPECT_EQ(started.reports,
              QStringList{QStringLiteral("BOX\tプログラム起動エラー\tコード変換用ファイルが見つかりません。"
                                         "\\n再セットアップして下さい。")})
        << started.ran.err.toStdString();
    EXPECT_TRUE(logText(home.userFile(QStringLiteral("SYSTEM.LOG")))
                    .contains(QStringLiteral("設定ファイルが見つかりません。")));

    // Runs with the same home, so its log entry joins the one cv7f has just written.
    const Ran tool =
        RunProgram(copy.file(QStringLiteral("usr/bin/cv7f-tool")),
                   {QStringLiteral("dump"), home.filePath(QStringLiteral("any.ini"))}, home.environment());
    EXPECT_EQ(tool.status, 1);
    EXPECT_TRUE(
        tool.err.contains(QStringLiteral("プログラム起動エラー: コード変換用ファイルが見つかりません。")))
        << tool.err.toStdString();
    // One entry from cv7f and one from cv7f-tool make two, so the second program must append to
    // the log and not replace it.
    EXPECT_EQ(logText(home.userFile(QStringLiteral("SYSTEM.LOG")))
                  .count(QStringLiteral("設定ファイルが見つかりません。")),
              2);
}

TEST_F(InstalledProgram, aPerUserFolderThatCannotBeCreatedIsAStartupErrorNamingIt)
{
    TestHome home;
    // A plain file where a folder is needed makes creation fail even for root, whom permission
    // bits would not stop.
    QFile blocker(home.filePath(QStringLiteral(".local")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const Started started = startFromDesktopEntry(package().root, home);
    EXPECT_EQ(started.ran.status, 1);
    EXPECT_EQ(started.reports,
              QStringList{
                  QStringLiteral("BOX\tプログラム起動エラー\tデータを保存するフォルダを作成できません。\\n") +
                  home.userFolder() + QStringLiteral("\\nフォルダの場所と書き込みの権限を確認して下さい。")})
        << started.ran.err.toStdString();
    expectTreeUnchanged();
}

// The end of the session (SIGTERM from a log-out or `kill`) may come while the box about a file
// named on the command line is up, before the program's own loop runs: it must still end.
TEST_F(InstalledProgram, endsOnSigtermWhileABoxIsUpBeforeItsLoopRuns)
{
    TestHome home;
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CV7F_WINDOW_PROBE));
    env.insert(QStringLiteral("CV7F_PROBE_HOLD_BOXES"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    // The probe writes to standard error, and merging the channels lets readAll() below deliver
    // its lines.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(package().root + QStringLiteral("/usr/bin/cv7f"), {home.filePath(QStringLiteral("NONE.INI"))});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray err;
    // Output can arrive in pieces, so it is gathered until the report is complete enough to
    // recognise. The 30 seconds apply to each wait, not to the loop, which also ends when the
    // program does.
    while (!err.contains("PROBE BOX") && program.waitForReadyRead(30000))
        err += program.readAll();
    ASSERT_TRUE(err.contains("PROBE BOX")) << err.toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // The result is kept before the kill, so a program that had to be killed still counts as not
    // ended.
    const bool ended = program.waitForFinished(15000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "still running after SIGTERM";
    // A process that dies from the signal's default action counts as CrashExit. NormalExit with
    // code 1 shows that the program ended by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

TEST_F(InstalledProgram, helpAndVersionAnswerWithoutADisplay)
{
    TestHome home;
    QProcessEnvironment env = home.environment();
    // With all three gone there is no X11 or Wayland display and no chosen platform, so the
    // options must be answered before anything needs a screen.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString cv7f = package().root + QStringLiteral("/usr/bin/cv7f");

    const Ran help = RunProgram(cv7f, {QStringLiteral("--help")}, env);
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("使い方: cv7f [設定ファイル]\n"))) << help.out.toStdString();
    const Ran version = RunProgram(cv7f, {QStringLiteral("--version")}, env);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("cv7f ") + QString::fromLatin1(version::kText) + QLatin1Char('\n'));
    EXPECT_FALSE(QFileInfo::exists(home.userFolder())) << "nothing is started for an answer";
}

} // namespace
