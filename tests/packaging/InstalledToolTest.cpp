// The unpacked package's cv7f-tool with a HOME of its own: data from the installation's
// share/cv7f, every written file in the per-user folder, the port map of the per-user
// preferences honoured, and nothing written inside the installation.
#include "TextFile.h"
#include "UnpackedPackage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <signal.h>

namespace {

// Limit in milliseconds for each wait on the monitor process.
constexpr int kWaitMs = 30000;

// Returns a value, so it can't use ASSERT: a failed write is recorded as a failure and the path is
// returned all the same. The phone number serves later as the mark that the data came back from
// the simulator.
QString writeSite(const QString &folder)
{
    const QString path = folder + QStringLiteral("/site.ini");
    EXPECT_TRUE(
        textfile::writeLines(path, {QStringLiteral("[設定]"), QStringLiteral("Corvane の機種=6"),
                                    QStringLiteral("通報種別1=1"), QStringLiteral("電話番号1=0312345678")}));
    return path;
}

QString logText(const QString &path)
{
    // The joined text has no line break at its end, so program output must be trimmed before it is
    // compared with it.
    return textfile::readLines(path)
        .value_or(QStringList{QStringLiteral("<missing>")})
        .join(QLatin1Char('\n'));
}

// Everything below the folder, relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Without the Hidden flag .local and all below it would be left out. Folders are listed as
    // well as files.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order. Sorting puts ".local" before "back.ini", and the expected
    // lists must be written in the same order.
    entries.sort();
    return entries;
}

// The line monitor, which runs until Ctrl+C.
class Monitor
{
public:
    Monitor(const QString &tool, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        // Doesn't wait for the start, and a failed one shows up in waitFor() as a process that
        // isn't running. The port map must already name COM3 at this point.
        m_process.start(tool, {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("3")});
    }
    ~Monitor()
    {
        // A test that stops at a failed ASSERT doesn't reach interrupt(), so the process is ended
        // here.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    // Searches everything printed since the start, so a text that came earlier matches at once.
    // Gives false when time runs out or the process has ended without printing it.
    bool waitFor(const QString &text)
    {
        const QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            // The raw bytes are kept and decoded as a whole, so a Japanese character split between
            // two reads still comes out right.
            m_seen += m_process.readAllStandardOutput() + m_process.readAllStandardError();
            if (QString::fromUtf8(m_seen).contains(text))
                return true;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            // This wait reacts to standard output only. Keeping it at 50 ms lets text on standard
            // error be picked up on the next turn.
            m_process.waitForReadyRead(50);
        }
    }
    int interrupt()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGINT);
        // Gives -1 when the process doesn't end in time, a value that no exit code (0 to 255) can
        // be confused with.
        return m_process.waitForFinished(kWaitMs) ? m_process.exitCode() : -1;
    }
    QString seen() const { return QString::fromUtf8(m_seen); }

private:
    QProcess m_process;
    QByteArray m_seen;
};

using InstalledTool = PackageTest;

TEST_F(InstalledTool, readsTheInstalledDataWritesToTheUserFolderAndUsesItsPortMap)
{
    TestHome home;
    const QProcessEnvironment env = home.environment();
    const QString tool = package().program(QStringLiteral("cv7f-tool"));
    const QString site = writeSite(home.path());

    const Ran image = RunProgram(tool, {QStringLiteral("image"), site}, env);
    ASSERT_EQ(image.status, 0) << image.err.toStdString();
    // The build's own tool gets the same site file, so a difference in output would come from the
    // data or folders used, not from the input.
    const Ran portable =
        RunProgram(QStringLiteral(CV7F_BIN_DIR "/cv7f-tool"), {QStringLiteral("image"), site});
    EXPECT_EQ(image.out, portable.out) << "the same image as from the build's program folder";
    EXPECT_TRUE(image.out.startsWith(QStringLiteral("0000: ")));
    EXPECT_TRUE(QFileInfo(home.userFolder()).isDir()) << "created on first use";

    const Ran validate = RunProgram(tool, {QStringLiteral("validate"), site}, env);
    EXPECT_EQ(validate.status, 0) << validate.out.toStdString() << validate.err.toStdString();

    // COM3 reaches the simulator only through the per-user preferences' port map.
    SimProcess sim({QStringLiteral("--auto-on")}, package().simulator());
    ASSERT_TRUE(sim.isReady());
    // The entry needs the running simulator's link path, so the simulator comes first. Every later
    // command with port 3 depends on this line.
    ASSERT_TRUE(
        textfile::writeLines(home.userFile(QStringLiteral("cv7f.CFG")),
                             {QStringLiteral("[ポート割当]"), QStringLiteral("COM3=") + sim.linkPath()}));
    const QStringList port = {QStringLiteral("--port"), QStringLiteral("3")};

    const Ran sent = RunProgram(tool, QStringList{QStringLiteral("send"), site} + port, env);
    ASSERT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.out.contains(QStringLiteral("結果：成功")));
    // Compares the whole log, which works because this is the first transfer in a fresh home.
    EXPECT_EQ(logText(home.userFile(QStringLiteral("転送LOG.TXT"))), sent.out.trimmed());

    const QString back = home.filePath(QStringLiteral("back.ini"));
    const Ran received = RunProgram(tool, QStringList{QStringLiteral("receive"), back} + port, env);
    ASSERT_EQ(received.status, 0) << received.err.toStdString();
    // Read now because the second receive writes to the same file.
    const QByteArray firstRead = textfile::readBytes(back).value_or(QByteArray());
    EXPECT_TRUE(firstRead.contains("0312345678"));
    const Ran again =
        RunProgram(tool, QStringList{QStringLiteral("receive"), back, QStringLiteral("--force")} + port, env);
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // The earlier content of back.ini must turn up byte for byte in the backup.
    EXPECT_EQ(textfile::readBytes(home.userFile(QStringLiteral("backup.ini"))), firstRead);

    Monitor monitor(tool, env);
    // The event is sent only once the port is reported open, as the monitor could miss it
    // otherwise.
    ASSERT_TRUE(monitor.waitFor(QStringLiteral("COM3オープン中"))) << monitor.seen().toStdString();
    EXPECT_TRUE(sim.command(QStringLiteral("event !A7")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(monitor.waitFor(QStringLiteral("!A7"))) << monitor.seen().toStdString();
    // The monitor has to end by itself on the signal. After that it can't add files while the
    // folder is listed below.
    EXPECT_EQ(monitor.interrupt(), 0);
    EXPECT_TRUE(logText(home.userFile(QStringLiteral("SYSTEM.LOG"))).contains(QStringLiteral("!A7")));

    // An exact list, so a file written anywhere else below HOME fails the test. A new output file
    // of the tool must be added here in sorted place.
    EXPECT_EQ(
        entriesBelow(home.path()),
        (QStringList{
            QStringLiteral(".local"), QStringLiteral(".local/share"), QStringLiteral(".local/share/cv7f"),
            QStringLiteral(".local/share/cv7f/SYSTEM.LOG"), QStringLiteral(".local/share/cv7f/backup.ini"),
            QStringLiteral(".local/share/cv7f/cv7f.CFG"), QStringLiteral(".local/share/cv7f/転送LOG.TXT"),
            QStringLiteral("back.ini"), QStringLiteral("site.ini")}))
        << "every written file is in the per-user folder";
    expectTreeUnchanged();
}

TEST_F(InstalledTool, takesThePerUserFolderFromXdgDataHome)
{
    TestHome home;
    QProcessEnvironment env = home.environment();
    // The folder doesn't exist yet, so the tool has to create both data and the cv7f folder in it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    const Ran validate = RunProgram(package().program(QStringLiteral("cv7f-tool")),
                                    {QStringLiteral("validate"), writeSite(home.path())}, env);
    EXPECT_EQ(validate.status, 0) << validate.err.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("data/cv7f"))).isDir());
    // The default place must stay untouched, not merely unused for the data.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".local"))));
}

TEST_F(InstalledTool, aPerUserFolderThatCannotBeCreatedIsAStartupErrorNamingIt)
{
    TestHome home;
    QProcessEnvironment env = home.environment();
    // Here the plain file takes the place of the data folder itself, so no cv7f folder can be made
    // below it.
    QFile blocker(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.insert(QStringLiteral("XDG_DATA_HOME"), blocker.fileName());

    const Ran validate = RunProgram(package().program(QStringLiteral("cv7f-tool")),
                                    {QStringLiteral("validate"), writeSite(home.path())}, env);
    EXPECT_EQ(validate.status, 1);
    EXPECT_TRUE(validate.err.contains(
        QStringLiteral("プログラム起動エラー: データを保存するフォルダを作成できません。")))
        << validate.err.toStdString();
    // The message must name the full folder that was tried, data/cv7f, not just the variable's
    // value.
    EXPECT_TRUE(validate.err.contains(blocker.fileName() + QStringLiteral("/cv7f")))
        << validate.err.toStdString();
    expectTreeUnchanged();
}

TEST_F(InstalledTool, programFolderOptionTakesEverythingFromTheNamedFolder)
{
    TestHome home;
    const QString folder = home.filePath(QStringLiteral("elsewhere"));
    // Left empty on purpose for the run: the status 1 below shows that the tool doesn't fall back
    // to the installation's data.
    ASSERT_TRUE(QDir().mkpath(folder));

    const Ran validate = RunProgram(
        package().program(QStringLiteral("cv7f-tool")),
        {QStringLiteral("--program-folder"), folder, QStringLiteral("validate"), writeSite(home.path())},
        home.environment());
    EXPECT_EQ(validate.status, 1) << "no DEFAULT.CFG there, though the installation has one";
    EXPECT_TRUE(validate.err.contains(QStringLiteral("コード変換用ファイルが見つかりません。")));
    // The log goes to the named folder too, and the per-user folder is not even created.
    EXPECT_TRUE(logText(folder + QStringLiteral("/SYSTEM.LOG"))
                    .contains(QStringLiteral("設定ファイルが見つかりません。")));
    EXPECT_FALSE(QFileInfo::exists(home.userFolder()));
}

} // namespace
