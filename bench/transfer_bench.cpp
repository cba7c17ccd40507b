// transfer_bench: the transfer engine against the device simulator at true 9600-baud timing.
//
// For a full write of an image close to the device's 4096 bytes, a write to a device that
// already holds it, and a read, it prints the wall time of the whole transfer as a ratio to the
// time the bytes exchanged need on the wire (10 bits a byte at 9600 bit/s). The simulator paces
// only what the device sends, so the ratio that tells how much the tool adds to its line is the
// one to the device's bytes. Then it prints the processor time the tool spends while it waits, as
// a share of one core: for the model code of a device that is not switched on (on a fixed port,
// and with detection), and for the reply of a device that has fallen silent.
#include "Cls_Ini.h"
#include "ComuniStatus.h"
#include "OnStepLine.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SimProcess.h"
#include "TransferEngine.h"
#include "WireBytes.h"
#include "mdlComm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include <sys/resource.h>

namespace {

constexpr double kBytesPerSecond = 9600.0 / 10.0;


// Adds up the bytes every logged step put on the wire, in each direction.
class WireCounter final : public DiagnosticsSink
{
public:
    WireCounter() { AttachDiagnosticsSink(this); }
    ~WireCounter() override { DetachDiagnosticsSink(this); }

    void statusLineAdded(const QString &line) override { bytes.add(line); }
    void statusCleared() override { bytes = {}; }
    void voiceLengthsChanged() override {}
    void logMessagesShown(const QStringList &) override {}

    WireBytes bytes;
};


double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The largest settings whose image still fits the device: twelve long messages.
DeviceSettings largeSettings()
{
    DeviceSettings best;
    SetDefaultSettings(best, 6);
    std::array<quint8, eeprom::kBufferSize> image{};
    for (int chars = 1;; ++chars) {
        DeviceSettings s;
        SetDefaultSettings(s, 6);
        s.strSikibetu = QStringLiteral("本社");
        for (int i = 1; i <= 12; ++i)
            s.strMessage(i) = QString(chars, QChar(0x8B66)); // 警
        for (int i = 1; i <= 6; ++i)
            s.strRecNumber(i) = QStringLiteral("0312345678");
        if (BuildEepromImage(s, image) <= 0)
            return best;
        best = s;
    }
}

void mapPort(const QString &path)
{
    Cls_Ini ini;
    ini.SetPath(GetPrefsPath());
    ini.Read();
    for (int n = 1; n <= 9; ++n)
        ini.SetValue(QStringLiteral("ポート割当"), QStringLiteral("COM%1").arg(n),
                     n == 1 ? path : QStringLiteral("/nonexistent/COM%1").arg(n));
    ini.Save();
    SetComPort(1);
}

bool timeTransfer(const char *name, bool readMode)
{
    WireCounter wire;
    TransferEngine engine;
    engine.M_IsReadMode = readMode;
    if (!engine.Prepare())
        return false;
    QElapsedTimer clock;
    clock.start();
    const qint16 result = engine.BeginTransfer();
    const double seconds = clock.nsecsElapsed() / 1e9;
    engine.ClosePort();
    if (result != 0) {
        std::printf("%-28s failed (%d)\n", name, result);
        return false;
    }
    // The simulator paces only what the device sends; the tool's own bytes reach it at once. So
    // besides the ratio to the time of all bytes, the ratio to the paced bytes alone is shown.
    const double wireSeconds = (wire.bytes.sent + wire.bytes.received) / kBytesPerSecond;
    const double pacedSeconds = wire.bytes.received / kBytesPerSecond;
    std::printf("%-28s sent %5lld received %5lld bytes  wall %7.3f s  to all bytes %.3f  "
                "to the device's bytes %.4f\n",
                name, static_cast<long long>(wire.bytes.sent), static_cast<long long>(wire.bytes.received), seconds,
                seconds / wireSeconds, seconds / pacedSeconds);
    return true;
}

// Measured from the moment the tool writes the step line until the user cancels after the given
// time, or the transfer gives up by itself.
void timeWaiting(const char *name, bool autoDetect, const QString &startLine, int seconds)
{
    SetComAuto(autoDetect);
    TransferEngine engine;
    double cpuAtStart = 0;
    QElapsedTimer clock;
    OnStepLine start(startLine, [&] {
        cpuAtStart = cpuSeconds();
        clock.start();
        QTimer::singleShot(seconds * 1000, [&engine] { engine.M_IsCanceled = true; });
    });
    // A wait that never starts is ended all the same.
    QTimer::singleShot((seconds + 15) * 1000, [&engine] { engine.M_IsCanceled = true; });
    if (engine.Prepare())
        engine.BeginTransfer();
    const double cpu = cpuSeconds() - cpuAtStart;
    const double wall = clock.nsecsElapsed() / 1e9;
    engine.ClosePort();
    std::printf("%-28s wall %6.3f s  cpu %6.3f s  %.3f %% of one core\n", name, wall, cpu,
                100.0 * cpu / wall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The port map of the preferences file, as cv7f and cv7f-tool have it.
    ports::usePreferencesPortMap();
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    const QString link = folder.filePath(QStringLiteral("ttyCV7"));
    mapPort(link);
    SetComAuto(false);

    // --waiting runs only the second half.
    const bool waitingOnly = app.arguments().contains(QStringLiteral("--waiting"));
    G_Settings = largeSettings();
    std::array<quint8, eeprom::kBufferSize> image{};
    std::printf("image length %d bytes\n", BuildEepromImage(G_Settings, image));
    if (!waitingOnly) {
        SimProcess sim({QStringLiteral("--pace"), QStringLiteral("--auto-on"), QStringLiteral("--power-on-delay"),
                        QStringLiteral("20")},
                       SimLaunch::atLink(link));
        if (!sim.isReady()) {
            std::fprintf(stderr, "transfer_bench: the simulator did not start\n");
            return 1;
        }
        if (!timeTransfer("write to a fresh device", false) ||
            !timeTransfer("write to an unchanged device", false) || !timeTransfer("read", true))
            return 1;
    }
    const QString forCode = QStringLiteral("受信：機種ｺｰﾄﾞ待ち");
    {
        SimProcess sim({QStringLiteral("--pace")}, SimLaunch::atLink(link));
        timeWaiting("waiting for power-on, fixed", false, forCode, 5);
        timeWaiting("waiting for power-on, detect", true, forCode, 5);
    }
    {
        SimProcess sim({QStringLiteral("--pace"), QStringLiteral("--auto-on"), QStringLiteral("--power-on-delay"),
                        QStringLiteral("20")},
                       SimLaunch::atLink(link));
        sim.command(QStringLiteral("fault silence"));
        // The transfer ends by itself when the reply is five seconds late.
        timeWaiting("waiting for a reply", false, QStringLiteral("送信：V"), 60);
    }
    return 0;
}
