// batch_bench: cv7f-tool batch against many device simulators at true 9600-baud timing.
//
// Writes a full-length settings file into one device alone, then nine different full-length files
// into nine devices at once (by their ports) and 24 at once (by their device paths). For each batch
// it prints the wall time as a ratio to the single write's, and the processor time of cv7f-tool and
// the sends it runs (the simulators excluded) as a share of one core over the batch's wall time.
#include "Cls_Ini.h"
#include "CodeTables.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "SimProcess.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {


// Full-length settings; the name tells the devices' files apart.
DeviceSettings largeSettings(int device)
{
    DeviceSettings best;
    for (int chars = 1;; ++chars) {
        DeviceSettings s;
        SetDefaultSettings(s, 6);
        s.strSikibetu = QStringLiteral("ｿｳｺ%1").arg(device % 10);
        for (int i = 1; i <= 12; ++i)
            s.strMessage(i) = QString(chars, QChar(0x8B66)); // 警
        for (int i = 1; i <= 6; ++i)
            s.strRecNumber(i) = QStringLiteral("03123456%1").arg(device % 100, 2, 10, QLatin1Char('0'));
        std::array<quint8, eeprom::kBufferSize> image{};
        if (BuildEepromImage(s, image) <= 0)
            return best;
        best = s;
    }
}

// The processor time of the children waited for so far (cv7f-tool and, through it, its sends).
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run
{
    double wall = 0;
    double cpu = 0;
    int status = -1;
};

// Runs cv7f-tool to its end. Reaping a process adds its processor time, and that of the children
// it reaped (the sends), to RUSAGE_CHILDREN; the simulators are not reaped until the end.
Run runTool(const QString &folder, const QStringList &arguments)
{
    Run run;
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("tool-err.txt")));
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cv7f-tool"),
               QStringList{QStringLiteral("--program-folder"), folder} + arguments);
    tool.waitForFinished(-1);
    run.wall = clock.nsecsElapsed() / 1e9;
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.cpu = childCpuSeconds() - cpuBefore;
    return run;
}

void mapPorts(const QStringList &links)
{
    Cls_Ini ini;
    ini.SetPath(GetPrefsPath());
    ini.Read();
    for (int n = 1; n <= 9; ++n)
        ini.SetValue(QStringLiteral("ポート割当"), QStringLiteral("COM%1").arg(n),
                     n <= links.size() ? links[n - 1] : QStringLiteral("/nonexistent/COM%1").arg(n));
    ini.Save();
}

std::vector<std::unique_ptr<SimProcess>> startSimulators(const QString &folder, const QString &prefix, int count)
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    // A device switched on as the port opens: its code must come after the tool has cleared the
    // port's queue, or the tool waits for a code it threw away. With two dozen sends starting at
    // once on two cores, opening and clearing a port can take far longer than a few milliseconds.
    for (int i = 0; i < count; ++i) {
        sims.push_back(std::make_unique<SimProcess>(
            QStringList{QStringLiteral("--pace"), QStringLiteral("--auto-on"), QStringLiteral("--power-on-delay"),
                        QStringLiteral("300")},
            SimLaunch::atLink(QDir(folder).filePath(QStringLiteral("%1%2").arg(prefix).arg(i + 1)))));
        if (!sims.back()->isReady())
            return {};
    }
    return sims;
}

void print(const char *name, const Run &run, double single)
{
    std::printf("%-26s status %d  wall %7.3f s  ratio to one write %.3f  cpu %6.3f s  %.2f %% of one core\n",
                name, run.status, run.wall, single > 0 ? run.wall / single : 0.0, run.cpu,
                100.0 * run.cpu / run.wall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = temp.path();
    SetProgramFolder(folder);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/DEFAULT.CFG"),
                QDir(folder).filePath(QStringLiteral("DEFAULT.CFG")));
    if (!LoadCodeTables()) {
        std::fprintf(stderr, "batch_bench: DEFAULT.CFG is missing beside the benchmark\n");
        return 1;
    }
    constexpr int kMost = 24;
    for (int i = 1; i <= kMost; ++i) {
        QString path = QDir(folder).filePath(QStringLiteral("site%1.ini").arg(i));
        if (settingsfile::write(path, true, largeSettings(i)) != 0) {
            std::fprintf(stderr, "batch_bench: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    // One write alone, by send, to a fresh device.
    double single = 0;
    {
        const auto sims = startSimulators(folder, QStringLiteral("one"), 1);
        if (sims.empty())
            return 1;
        mapPorts({QDir(folder).filePath(QStringLiteral("one1"))});
        const Run run = runTool(
            folder, {QStringLiteral("send"), QDir(folder).filePath(QStringLiteral("site1.ini")),
                     QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--ignore-errors")});
        single = run.wall;
        print("one write (send)", run, single);
    }

    const auto batch = [&](const char *name, const QString &prefix, int count, bool byPath) {
        const auto sims = startSimulators(folder, prefix, count);
        if (sims.empty()) {
            std::fprintf(stderr, "batch_bench: the simulators did not start\n");
            return false;
        }
        QStringList links, plan;
        for (int i = 1; i <= count; ++i) {
            links << QDir(folder).filePath(QStringLiteral("%1%2").arg(prefix).arg(i));
            plan << (byPath ? links.last() : QStringLiteral("COM%1").arg(i)) +
                        QStringLiteral("\tsite%1.ini").arg(i);
        }
        if (!byPath)
            mapPorts(links);
        const QString planPath = QDir(folder).filePath(prefix + QStringLiteral("-plan.txt"));
        textfile::writeLines(planPath, plan);
        const Run run = runTool(folder, {QStringLiteral("batch"), planPath, QStringLiteral("--report"),
                                         QDir(folder).filePath(prefix + QStringLiteral(".csv")),
                                         QStringLiteral("--ignore-errors")});
        print(name, run, single);
        if (run.status != 0) {
            // The rows that failed, as the report has them.
            QFile report(QDir(folder).filePath(prefix + QStringLiteral(".csv")));
            if (report.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : report.readAll().split('\n')) {
                    if (line.contains("失敗"))
                        std::printf("  %s\n", line.trimmed().constData());
                }
            }
        }
        return run.status == 0;
    };
    if (!batch("9 devices by port", QStringLiteral("port"), 9, false))
        return 1;
    if (!batch("24 devices by path", QStringLiteral("path"), kMost, true))
        return 1;
    return 0;
}
