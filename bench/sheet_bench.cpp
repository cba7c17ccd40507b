// sheet_bench: how long `cv7f-tool sheet` takes for a full record (six destinations, every
// message filled, long procedure strings), from the start of the process to the PDF on disk.
// The goal is under half a second. Usage: build/bin/sheet_bench [RUNS] (default 20), beside
// cv7f-tool and DEFAULT.CFG.
#include "DeviceSettings.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

DeviceSettings fullRecord()
{
    DeviceSettings r;
    SetDefaultSettings(r, 6);
    for (int i = 1; i <= 6; ++i) {
        r.intTelType(i) = teltype::Voice;
        // The index is padded to two digits, so each number has ten digits and differs from the
        // others: 0312345601 for the first, 0312345606 for the last.
        r.strTelNum(i) = QStringLiteral("03123456%1").arg(i, 2, 10, QLatin1Char('0'));
        // True for destinations 1, 3 and 5, so the record holds both states of the flag.
        r.blnMustCall(i) = i % 2 == 1;
        // 7 characters plus six repeats of 11 make a string of 73 for each destination.
        r.strCenter(i) = QStringLiteral("D9P3W2#") + QStringLiteral("1234567890*").repeated(6);
        r.strRecNumber(i) = QStringLiteral("09011112%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    r.blnReceive = true;
    r.blnNumberAuth = true;
    r.strSikibetu = QStringLiteral("ﾎﾝｼｬ");
    for (int i = 1; i <= 12; ++i)
        r.strMessage(i) = QStringLiteral("ｶﾞｽﾓﾚ ｹｲﾎｳ ﾀﾞｲ%1ｿｳｺ ﾆﾃ ｲｼﾞｮｳ ｱﾘ ｽｸﾞﾆ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ★").arg(i);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number reads as 0 and is raised to one run, so the list of times
    // is never empty when the median is taken.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir folder;
    QFile::copy(bin + QStringLiteral("/DEFAULT.CFG"), folder.filePath(QStringLiteral("DEFAULT.CFG")));
    QString settings = folder.filePath(QStringLiteral("site.INI"));
    // Written once, before any clock starts, so the runs time only the tool.
    if (settingsfile::write(settings, true, fullRecord()) != 0) {
        std::fprintf(stderr, "could not write the settings file\n");
        return 1;
    }
    const QString pdf = folder.filePath(QStringLiteral("site.pdf"));
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QProcess tool;
        QElapsedTimer timer;
        // Started ahead of the process, so launching and loading it count towards the time.
        timer.start();
        tool.start(bin + QStringLiteral("/cv7f-tool"),
                   {QStringLiteral("--program-folder"), folder.path(), QStringLiteral("sheet"), settings,
                    QStringLiteral("-o"), pdf});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
            std::fprintf(stderr, "cv7f-tool sheet failed: %s\n", tool.readAllStandardError().constData());
            return 1;
        }
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    // With an even number of runs this is the upper of the two middle times: for 20 runs, index
    // 10, the eleventh fastest.
    const double median = seconds[seconds.size() / 2];
    std::printf("cv7f-tool sheet, full record, %d runs: median %.3f s, fastest %.3f s, slowest %.3f s "
                "(goal < 0.5 s: %s); PDF %lld bytes\n",
                runs, median, seconds.front(), seconds.back(), seconds.back() < 0.5 ? "met" : "missed",
                static_cast<long long>(QFile(pdf).size()));
    // The slowest run decides, not the median, so a single run of 0.5 s or more makes the exit
    // status 1.
    return seconds.back() < 0.5 ? 0 : 1;
}
