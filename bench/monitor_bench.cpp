// monitor_bench: the processor time the line monitors spend, as a share of one core, while a
// device is connected and quiet, and while they wait for a device that was switched off.
//
// Both monitors are measured against the device simulator: `cv7f-tool monitor` as a child
// process (its time read from /proc), and the line monitor window in this process on Qt's
// offscreen platform. Run it from the build's program folder: build/bin/monitor_bench [SECONDS]
#include "Cls_Ini.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "frmLogging.h"
#include "mdlComm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class Simulator
{
public:
    explicit Simulator(const QString &link)
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cv7f-sim"),
                        {QStringLiteral("--link"), link});
        m_ready = readLine().startsWith(QLatin1String("READY "));
    }
    ~Simulator()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    bool isReady() const { return m_ready; }
    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        readLine();
    }

private:
    QString readLine()
    {
        QDeadlineTimer deadline(5000);
        while (!m_process.canReadLine() && !deadline.hasExpired() &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(50);
        return QString::fromUtf8(m_process.readLine());
    }

    QProcess m_process;
    bool m_ready = false;
};

// Processor seconds (user and system) a process has used so far.
double processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold blanks, start after its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double selfSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lets events run for the time and returns the share of one core spent meanwhile.
template <typename Clock> double shareOver(int seconds, Clock cpuSeconds)
{
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

void mapPort(const QString &link)
{
    Cls_Ini ini;
    ini.SetPath(GetPrefsPath());
    ini.Read();
    ini.SetValue(QStringLiteral("ポート割当"), QStringLiteral("COM3"), link);
    ini.Save();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const QString link = dir.filePath(QStringLiteral("ttyCV7"));
    mapPort(link);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/DEFAULT.CFG"),
                dir.filePath(QStringLiteral("DEFAULT.CFG")));

    std::printf("share of one core, %d s each\n", seconds);
    {
        Simulator sim(link);
        if (!sim.isReady())
            return 1;
        QProcess tool;
        tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cv7f-tool"),
                   {QStringLiteral("--program-folder"), dir.path(), QStringLiteral("monitor"),
                    QStringLiteral("--port"), QStringLiteral("3")});
        tool.waitForStarted();
        const qint64 pid = tool.processId();
        auto toolSeconds = [pid] { return processSeconds(pid); };
        const double listening = shareOver(seconds, toolSeconds);
        sim.command("off");
        const double waiting = shareOver(seconds, toolSeconds);
        std::printf("cv7f-tool monitor   device connected: %5.2f %%   device switched off: %5.2f %%\n",
                    listening * 100, waiting * 100);
        tool.terminate();
        tool.waitForFinished(3000);
    }
    {
        Simulator sim(link);
        if (!sim.isReady())
            return 1;
        QWidget owner;
        frmLogging *window = frmLogging::open(&owner);
        sim.command("event !A7");
        const double listening = shareOver(seconds, selfSeconds);
        sim.command("off");
        const double waiting = shareOver(seconds, selfSeconds);
        std::printf("line monitor window device connected: %5.2f %%   device switched off: %5.2f %%\n",
                    listening * 100, waiting * 100);
        window->close();
    }
    return 0;
}
