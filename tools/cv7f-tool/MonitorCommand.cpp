#include "MonitorCommand.h"

#include "Console.h"
#include "ExitStatus.h"
#include "InterruptWatcher.h"
#include "MonitorLine.h"
#include "PortAssignment.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "mdlComm.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kPort = QStringLiteral("port");
const QString kOpenErrorTitle = QStringLiteral("ポートのオープンエラー");
// How long one round sleeps when no port has anything; input ends the sleep at once.
constexpr int kIdleWaitMs = 50;

QString portName(qint16 port)
{
    return QStringLiteral("COM") + QString::number(port);
}

// The port set up as the line monitor sets it up: the same line settings as a transfer.
bool openMonitorPort(qint16 port)
{
    if (G_CommOpen(port) == -1)
        return false;
    ConfigurePort(port);
    return true;
}

// What the monitor holds while it runs.
struct MonitorPorts
{
    // The port being watched; 0 while none is (the first to deliver not yet known, or its device
    // gone).
    qint16 monitored = 0;
    // The ports held open until one of them delivers.
    std::vector<qint16> candidates;
    // A device named by its path stands in for COM1 while the monitor runs.
    std::optional<HeldPortDevices> named;
    // The port whose device went away, and the device's path, while it is waited for.
    qint16 lost = 0;
    QString lostPath;
};

// The lines on their way from the port to the console and SYSTEM.LOG.
struct MonitorOutput
{
    monitor::LineAssembler assembler;
    monitor::MonitorSysLog sysLog;
    std::vector<quint8> buffer;
};

// Opens the one port --port gives; false after telling the user it cannot be opened.
bool openGivenPort(const ports::PortArgument &given, MonitorPorts &watched)
{
    int port = given.port;
    if (!given.device.isEmpty()) {
        port = 1;
        std::array<ports::PortDevice, comm::kLastPort + 1> devices{};
        devices[port] = ports::PortDevice{given.device, ports::Source::Stored};
        watched.named.emplace(devices);
    }
    const QString name = given.device.isEmpty() ? portName(static_cast<qint16>(port)) : given.device;
    if (!openMonitorPort(static_cast<qint16>(port))) {
        MsgBox(name + QStringLiteral(" は使用中、もしくは使用できません"), kOpenErrorTitle, MsgButtons::Ok,
               MsgIcon::Information);
        return false;
    }
    watched.monitored = static_cast<qint16>(port);
    console::err(name + QStringLiteral("オープン中"));
    return true;
}

// Opens every port that can be opened as a candidate; false after telling the user none can.
bool openEveryPort(MonitorPorts &watched)
{
    // Ports without a device are passed over quietly: most of the nine never exist.
    const HeldPortDevices devices;
    for (qint16 port = 1; port <= comm::kLastPort; ++port) {
        if (CommPortPresent(port) && openMonitorPort(port))
            watched.candidates.push_back(port);
    }
    if (watched.candidates.empty()) {
        MsgBox(QStringLiteral("ポートは全て使用中、もしくは使用できません") + QStringLiteral("\r\n"),
               kOpenErrorTitle, MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    console::err(QStringLiteral("通信ポート監視中"));
    return true;
}

// One round of waiting for a device that went away: taken up again when it is back, otherwise a
// wait of the reconnect interval.
void awaitLostDevice(MonitorPorts &watched)
{
    // The device went away: look for it now and then, without touching a port between.
    const qint16 lost = watched.lost;
    const bool back = monitor::DeviceFileMayBeBack(lost, watched.lostPath) && [lost, &watched] {
        std::optional<HeldPortDevices> devices;
        if (!watched.named)
            devices.emplace();
        return CommPortPresent(lost) && G_CheckComm(lost) == 0 && openMonitorPort(lost);
    }();
    if (back) {
        if (CommLineLost(lost)) {
            G_CommClose(lost);
        } else {
            watched.monitored = std::exchange(watched.lost, 0);
            console::err(monitor::LineBackText(watched.monitored));
            WriteSysLogMsg(monitor::LineBackText(watched.monitored));
            return;
        }
    }
    toolkit().processEvents();
    WaitForCommInput(monitor::kReconnectIntervalMs);
}

// Takes the first candidate that delivers anything as the monitored port and lets the others go.
// False when no candidate is left to wait for (said on the console).
bool chooseDeliveringPort(MonitorPorts &watched)
{
    // The first port that delivers anything is the device's; the others are let go. A port that
    // can no longer be asked has been reported once and is let go too.
    std::vector<qint16> &candidates = watched.candidates;
    for (auto it = candidates.begin(); it != candidates.end() && watched.monitored == 0;) {
        const qint32 waiting = G_GetReceiveLength(*it);
        if (waiting < 0) {
            G_CommClose(*it);
            it = candidates.erase(it);
            continue;
        }
        if (waiting > 0)
            watched.monitored = *it;
        ++it;
    }
    if (watched.monitored != 0) {
        for (qint16 port : candidates) {
            if (port != watched.monitored)
                G_CommClose(port);
        }
        candidates.clear();
        console::err(portName(watched.monitored) + QStringLiteral("オープン中"));
    } else if (candidates.empty()) {
        console::err(QStringLiteral("監視できるポートがなくなりました。"));
        return false;
    }
    return true;
}

// The monitored device has gone (switched off or pulled out): said once, then waited for without
// polling the port.
void noticeLineLost(MonitorPorts &watched, MonitorOutput &output)
{
    watched.lostPath = CommDevicePath(watched.monitored);
    G_CommClose(watched.monitored);
    output.assembler.clear();
    output.sysLog.flush();
    watched.lost = std::exchange(watched.monitored, 0);
    console::err(monitor::LineLostText(watched.lost));
    WriteSysLogMsg(monitor::LineLostText(watched.lost));
}

// Reads what the port holds and shows and logs every line it completes. True when bytes came.
bool showReceivedLines(qint16 port, qint32 waiting, MonitorOutput &output)
{
    output.buffer.resize(static_cast<size_t>(std::min<qint32>(waiting, comm::kQueueSize)));
    const qint16 got = G_RcvMsgByte(port, output.buffer, static_cast<qint16>(output.buffer.size()));
    if (got <= 0)
        return false;
    const QByteArray bytes(reinterpret_cast<const char *>(output.buffer.data()), got);
    for (const QString &line : output.assembler.feed(bytes)) {
        const QString shown = monitor::DescribeLine(line);
        console::out(shown);
        output.sysLog.write(shown);
    }
    return true;
}

// Listens until Ctrl+C. Returns false when no port is left to listen to.
bool watchUntilInterrupted(const InterruptWatcher &interrupt, MonitorPorts &watched, MonitorOutput &output)
{
    while (!interrupt.interrupted()) {
        if (watched.lost != 0) {
            awaitLostDevice(watched);
            continue;
        }
        bool received = false;
        if (watched.monitored == 0) {
            if (!chooseDeliveringPort(watched))
                return false;
        } else if (const qint32 waiting = G_GetReceiveLength(watched.monitored);
                   waiting < 0 || (waiting == 0 && CommLineLost(watched.monitored))) {
            noticeLineLost(watched, output);
            continue;
        } else if (waiting > 0) {
            received = showReceivedLines(watched.monitored, waiting, output);
        }
        toolkit().processEvents();
        if (!received && !interrupt.interrupted())
            WaitForCommInput(kIdleWaitMs);
    }
    return true;
}

// Closes the ports and tells whether every line was kept in SYSTEM.LOG: the exit status.
int finishMonitor(MonitorPorts &watched, MonitorOutput &output, qint64 failuresBefore)
{
    output.sysLog.flush();
    if (watched.monitored != 0)
        G_CommClose(watched.monitored);
    for (qint16 port : watched.candidates)
        G_CommClose(port);
    // The log is the monitor's record: a line that could not be kept is a failure, not a quiet end.
    if (const qint64 lost = SysLogWriteFailures() - failuresBefore; lost > 0) {
        console::err(QStringLiteral("%1 行を SYSTEM.LOG に記録できませんでした: ").arg(lost) + GetSysLogPath());
        return exitstatus::Failed;
    }
    return exitstatus::Done;
}

} // namespace

QString MonitorCommand::description() const
{
    return QStringLiteral(
        "本体が通信線に出すイベント行を、説明を付けて標準出力に表示し、SYSTEM.LOG に記録します"
        "（ログ表示画面と同じ）。Ctrl+C で終わります。--port がなければ、使えるポートをすべて開き、"
        "最初にデータの届いたポートを監視します。");
}

QList<QCommandLineOption> MonitorCommand::options() const
{
    return {QCommandLineOption(
        kPort,
        QStringLiteral("COM%1 から COM%2 のうち、このポートだけを監視する。機器のパス（/dev/ttyUSB0 など）も"
                       "指定できる")
            .arg(1)
            .arg(comm::kLastPort),
        QStringLiteral("N|DEVICE"))};
}

int MonitorCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 0))
        return *end;

    MonitorPorts watched;
    if (parser.isSet(kPort)) {
        QString problem;
        const std::optional<ports::PortArgument> given =
            ports::readPortArgument(parser.value(kPort), &problem);
        if (!given)
            return usageError(problem);
        if (!openGivenPort(*given, watched))
            return exitstatus::Failed;
    } else if (!openEveryPort(watched)) {
        return exitstatus::Failed;
    }

    InterruptWatcher interrupt({});
    MonitorOutput output;
    const qint64 failuresBefore = SysLogWriteFailures();
    if (!watchUntilInterrupted(interrupt, watched, output))
        return exitstatus::Failed;
    return finishMonitor(watched, output, failuresBefore);
}
