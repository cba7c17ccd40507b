// wine_transfer_bench: cv7f-tool.exe, the Windows build, under Wine writing a full-length settings
// file through Wine's COM7 into the simulator at true 9600-baud timing, and the Linux build doing
// the same into a simulator of its own. For each it prints the time from the port being open to
// its closing (read from the transfer log as the tool prints it, so Wine's start-up is left out)
// and that time as a ratio to the wire time of the bytes exchanged, as transfer_bench does.
//
//   CV7F_WINE=/usr/lib/wine/wine64 CV7F_WINDOWS_BIN=build-win/bin WINEPREFIX=...
//       build/bin/wine_transfer_bench
// (bash bench/wine_transfer_bench.sh sets up Wine and runs it.)
#include "CodeTables.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "LongestMessages.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "SimProcess.h"
#include "WireBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

constexpr double kBytesPerSecond = 9600.0 / 10.0;

// A full-length write: twelve messages as long as the checks and the memory let them be.
DeviceSettings fullLengthSettings()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.strSikibetu = QStringLiteral("ｿｳｺ");
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    return WithLongestMessages(s);
}

QString windowsPath(const QString &path)
{
    return QStringLiteral("Z:") + QString(path).replace(u'/', u'\\');
}

struct Timed
{
    bool ok = false;
    double seconds = 0;
    WireBytes bytes;
};

// Runs one send to its end, timing it from the log's "結果：成功" (the port is open) to
// "ポートクローズ：" (the transfer is over).
Timed timeSend(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Timed timed;
    QElapsedTimer clock;
    std::optional<qint64> openedNs;
    QByteArray pending;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(20);
        pending += process.readAllStandardOutput();
        process.readAllStandardError();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).remove(u'\r');
            pending.remove(0, end + 1);
            if (line == QStringLiteral("結果：成功") && !openedNs) {
                clock.start();
                openedNs = 0;
            } else if (line.startsWith(QStringLiteral("ポートクローズ：")) && openedNs && !timed.ok) {
                timed.seconds = clock.nsecsElapsed() / 1e9;
                timed.ok = true;
            }
            timed.bytes.add(line);
        }
    }
    timed.ok = timed.ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return timed;
}

void print(const char *name, const Timed &timed)
{
    if (!timed.ok) {
        std::printf("%-24s failed\n", name);
        return;
    }
    const double wire = (timed.bytes.sent + timed.bytes.received) / kBytesPerSecond;
    const double paced = timed.bytes.received / kBytesPerSecond;
    std::printf("%-24s sent %5lld received %5lld bytes  port open %7.3f s  to all bytes %.3f  "
                "to the device's bytes %.4f\n",
                name, static_cast<long long>(timed.bytes.sent), static_cast<long long>(timed.bytes.received),
                timed.seconds, timed.seconds / wire, timed.seconds / paced);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString wine = qEnvironmentVariable("CV7F_WINE");
    const QString windowsBin = qEnvironmentVariable("CV7F_WINDOWS_BIN");
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (wine.isEmpty() || windowsBin.isEmpty() || prefix.isEmpty()) {
        std::fprintf(stderr, "wine_transfer_bench: CV7F_WINE, CV7F_WINDOWS_BIN and WINEPREFIX name the build\n");
        return 2;
    }
    QTemporaryDir linuxFolder, windowsFolder;
    SetProgramFolder(linuxFolder.path());
    QFile::copy(windowsBin + QStringLiteral("/DEFAULT.CFG"), linuxFolder.filePath(QStringLiteral("DEFAULT.CFG")));
    QFile::copy(windowsBin + QStringLiteral("/DEFAULT.CFG"), windowsFolder.filePath(QStringLiteral("DEFAULT.CFG")));
    if (!LoadCodeTables())
        return 1;
    QString file = linuxFolder.filePath(QStringLiteral("site.ini"));
    if (settingsfile::write(file, false, fullLengthSettings()) != 0)
        return 1;

    const QStringList paced{QStringLiteral("--pace"), QStringLiteral("--auto-on"), QStringLiteral("--power-on-delay"),
                            QStringLiteral("20")};
    {
        SimProcess device(paced);
        const QString com7 = prefix + QStringLiteral("/dosdevices/com7");
        QFile::remove(com7);
        QFile::link(device.linkPath(), com7);
        print("Windows build under Wine",
              timeSend(wine, {windowsBin + QStringLiteral("/cv7f-tool.exe"), QStringLiteral("--program-folder"),
                              windowsPath(windowsFolder.path()), QStringLiteral("send"), windowsPath(file),
                              QStringLiteral("--port"), QStringLiteral("7")}));
        QFile::remove(com7);
    }
    {
        SimProcess device(paced);
        prefs::setPortMap(GetPrefsPath(), {{7, device.linkPath()}});
        print("Linux build", timeSend(QCoreApplication::applicationDirPath() + QStringLiteral("/cv7f-tool"),
                                      {QStringLiteral("--program-folder"), linuxFolder.path(), QStringLiteral("send"),
                                       file, QStringLiteral("--port"), QStringLiteral("7")}));
    }
    return 0;
}
