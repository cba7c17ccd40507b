// monitor_bench: the processor time the line monitors spend, as a share of one core, while a
// device is connected and quiet, and while they wait for a device that was switched off (its
// device file gone, as with an adapter pulled out); then what a flood of noise without a CR does
// to their memory and to SYSTEM.LOG.
//
// Both monitors are measured against the device simulator: `cv7f-tool monitor` as a child
// process (its time and memory read from /proc), and the line monitor window in this process on
// Qt's offscreen platform. The noise comes from a pseudo-terminal of the benchmark's own, written
// as fast as it takes it. Run it from the build's program folder: build/bin/monitor_bench [SECONDS]
#include "Cls_Ini.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "SysLog.h"
#include "frmLogging.h"
#include "mdlComm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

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

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM").
double statusMegabytes(const QString &pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// A pseudo-terminal whose master side a thread fills with bytes that hold no CR, as fast as the
// line takes them, while the monitor under test reads the slave side through a link.
class NoiseLine
{
public:
    explicit NoiseLine(const QString &link)
    {
        QFile::remove(link);
        QFile::link(m_line.slavePath(), link);
    }
    ~NoiseLine() { stop(); }
    void start()
    {
        m_thread = std::thread([this] {
            QByteArray noise(4096, '\0');
            for (int i = 0; i < noise.size(); ++i) {
                const char byte = static_cast<char>((i * 7 + 1) % 256);
                noise[i] = byte == '\r' ? 'x' : byte;
            }
            const int master = m_line.master();
            while (!m_stop) {
                pollfd pfd{master, POLLOUT | POLLIN, 0};
                if (::poll(&pfd, 1, 50) <= 0)
                    continue;
                char sink[4096];
                if (pfd.revents & POLLIN)
                    (void)!::read(master, sink, sizeof sink);
                if (pfd.revents & POLLOUT) {
                    const ssize_t n = ::write(master, noise.constData(), static_cast<size_t>(noise.size()));
                    if (n > 0)
                        m_sent += n;
                }
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double sentMegabytes() const { return static_cast<double>(m_sent) / (1024.0 * 1024.0); }

private:
    PtyPair m_line;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
};

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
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
    // The port map of the preferences file, as cv7f and cv7f-tool have it.
    ports::usePreferencesPortMap();
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    const QString link = dir.filePath(QStringLiteral("ttyCV7"));
    mapPort(link);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/DEFAULT.CFG"),
                dir.filePath(QStringLiteral("DEFAULT.CFG")));

    std::printf("share of one core, %d s each\n", seconds);
    {
        SimProcess sim({}, SimLaunch::atLink(link));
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
        sim.command(QStringLiteral("off"));
        const double waiting = shareOver(seconds, toolSeconds);
        std::printf("cv7f-tool monitor   device connected: %5.2f %%   device switched off: %5.2f %%\n",
                    listening * 100, waiting * 100);
        tool.terminate();
        tool.waitForFinished(3000);
    }
    {
        SimProcess sim({}, SimLaunch::atLink(link));
        if (!sim.isReady())
            return 1;
        QWidget owner;
        frmLogging *window = frmLogging::open(&owner);
        sim.command(QStringLiteral("event !A7"));
        const double listening = shareOver(seconds, selfSeconds);
        sim.command(QStringLiteral("off"));
        const double waiting = shareOver(seconds, selfSeconds);
        std::printf("line monitor window device connected: %5.2f %%   device switched off: %5.2f %%\n",
                    listening * 100, waiting * 100);
        window->close();
    }

    std::printf("noise without a CR, %d s each\n", seconds);
    const QString log = GetSysLogPath();
    {
        NoiseLine noise(link);
        QProcess tool;
        tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cv7f-tool"),
                   {QStringLiteral("--program-folder"), dir.path(), QStringLiteral("monitor"),
                    QStringLiteral("--port"), QStringLiteral("3")});
        tool.waitForStarted();
        // Its standard output is read and thrown away, as a terminal would take it.
        QObject::connect(&tool, &QProcess::readyReadStandardOutput, &tool,
                         [&tool] { tool.readAllStandardOutput(); });
        runEvents(500);
        const QString pid = QString::number(tool.processId());
        const double before = statusMegabytes(pid, "VmRSS");
        const qint64 logBefore = fileSize(log);
        noise.start();
        runEvents(seconds * 1000);
        const double after = statusMegabytes(pid, "VmRSS");
        const double peak = statusMegabytes(pid, "VmHWM");
        noise.stop();
        std::printf(
            "cv7f-tool monitor    memory %6.1f MB -> %6.1f MB (peak %6.1f MB)   SYSTEM.LOG +%8.1f KB   "
            "%7.1f MB of noise\n",
            before, after, peak, static_cast<double>(fileSize(log) - logBefore) / 1024.0,
            noise.sentMegabytes());
        tool.terminate();
        tool.waitForFinished(3000);
    }
    {
        NoiseLine noise(link);
        QWidget owner;
        frmLogging *window = frmLogging::open(&owner);
        runEvents(500);
        const double before = statusMegabytes(QStringLiteral("self"), "VmRSS");
        const qint64 logBefore = fileSize(log);
        noise.start();
        runEvents(seconds * 1000);
        const double after = statusMegabytes(QStringLiteral("self"), "VmRSS");
        noise.stop();
        std::printf(
            "line monitor window  memory %6.1f MB -> %6.1f MB                    SYSTEM.LOG +%8.1f KB   "
            "%7.1f MB of noise\n",
            before, after, static_cast<double>(fileSize(log) - logBefore) / 1024.0, noise.sentMegabytes());
        window->close();
    }
    return 0;
}
