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

    qint16 monitored = 0;
    std::vector<qint16> candidates;
    // A device named by its path stands in for COM1 while the monitor runs.
    std::optional<HeldPortDevices> named;
    if (parser.isSet(kPort)) {
        QString problem;
        const std::optional<ports::PortArgument> given =
            ports::readPortArgument(parser.value(kPort), &problem);
        if (!given)
            return usageError(problem);
        int port = given->port;
        if (!given->device.isEmpty()) {
            port = 1;
            std::array<ports::PortDevice, comm::kLastPort + 1> devices{};
            devices[port] = ports::PortDevice{given->device, ports::Source::Stored};
            named.emplace(devices);
        }
        const QString name = given->device.isEmpty() ? portName(static_cast<qint16>(port)) : given->device;
        if (!openMonitorPort(static_cast<qint16>(port))) {
            MsgBox(name + QStringLiteral(" は使用中、もしくは使用できません"), kOpenErrorTitle,
                   MsgButtons::Ok, MsgIcon::Information);
            return exitstatus::Failed;
        }
        monitored = static_cast<qint16>(port);
        console::err(name + QStringLiteral("オープン中"));
    } else {
        // Ports without a device are passed over quietly: most of the nine never exist.
        const HeldPortDevices devices;
        for (qint16 port = 1; port <= comm::kLastPort; ++port) {
            if (CommPortPresent(port) && openMonitorPort(port))
                candidates.push_back(port);
        }
        if (candidates.empty()) {
            MsgBox(QStringLiteral("ポートは全て使用中、もしくは使用できません") + QStringLiteral("\r\n"),
                   kOpenErrorTitle, MsgButtons::Ok, MsgIcon::Information);
            return exitstatus::Failed;
        }
        console::err(QStringLiteral("通信ポート監視中"));
    }

    InterruptWatcher interrupt({});
    monitor::LineAssembler assembler;
    monitor::MonitorSysLog sysLog;
    const qint64 failuresBefore = SysLogWriteFailures();
    std::vector<quint8> buffer;
    qint16 lost = 0;
    QString lostPath;
    while (!interrupt.interrupted()) {
        bool received = false;
        if (lost != 0) {
            // The device went away: look for it now and then, without touching a port between.
            const bool back = monitor::DeviceFileMayBeBack(lost, lostPath) && [lost, &named] {
                std::optional<HeldPortDevices> devices;
                if (!named)
                    devices.emplace();
                return CommPortPresent(lost) && G_CheckComm(lost) == 0 && openMonitorPort(lost);
            }();
            if (back) {
                if (CommLineLost(lost)) {
                    G_CommClose(lost);
                } else {
                    monitored = std::exchange(lost, 0);
                    console::err(monitor::LineBackText(monitored));
                    WriteSysLogMsg(monitor::LineBackText(monitored));
                    continue;
                }
            }
            toolkit().processEvents();
            WaitForCommInput(monitor::kReconnectIntervalMs);
            continue;
        }
        if (monitored == 0) {
            // The first port that delivers anything is the device's; the others are let go. A
            // port that can no longer be asked has been reported once and is let go too.
            for (auto it = candidates.begin(); it != candidates.end() && monitored == 0;) {
                const qint32 waiting = G_GetReceiveLength(*it);
                if (waiting < 0) {
                    G_CommClose(*it);
                    it = candidates.erase(it);
                    continue;
                }
                if (waiting > 0)
                    monitored = *it;
                ++it;
            }
            if (monitored != 0) {
                for (qint16 port : candidates) {
                    if (port != monitored)
                        G_CommClose(port);
                }
                candidates.clear();
                console::err(portName(monitored) + QStringLiteral("オープン中"));
            } else if (candidates.empty()) {
                console::err(QStringLiteral("監視できるポートがなくなりました。"));
                return exitstatus::Failed;
            }
        } else if (const qint32 waiting = G_GetReceiveLength(monitored);
                   waiting < 0 || (waiting == 0 && CommLineLost(monitored))) {
            // Switched off or pulled out: said once, then waited for without polling the port.
            lostPath = CommDevicePath(monitored);
            G_CommClose(monitored);
            assembler.clear();
            sysLog.flush();
            lost = std::exchange(monitored, 0);
            console::err(monitor::LineLostText(lost));
            WriteSysLogMsg(monitor::LineLostText(lost));
            continue;
        } else if (waiting > 0) {
            buffer.resize(static_cast<size_t>(std::min<qint32>(waiting, comm::kQueueSize)));
            const qint16 got = G_RcvMsgByte(monitored, buffer, static_cast<qint16>(buffer.size()));
            if (got > 0) {
                received = true;
                const QByteArray bytes(reinterpret_cast<const char *>(buffer.data()), got);
                for (const QString &line : assembler.feed(bytes)) {
                    const QString shown = monitor::DescribeLine(line);
                    console::out(shown);
                    sysLog.write(shown);
                }
            }
        }
        toolkit().processEvents();
        if (!received && !interrupt.interrupted())
            WaitForCommInput(kIdleWaitMs);
    }

    sysLog.flush();
    if (monitored != 0)
        G_CommClose(monitored);
    for (qint16 port : candidates)
        G_CommClose(port);
    // The log is the monitor's record: a line that could not be kept is a failure, not a quiet end.
    if (const qint64 lost = SysLogWriteFailures() - failuresBefore; lost > 0) {
        console::err(QStringLiteral("%1 行を SYSTEM.LOG に記録できませんでした: ").arg(lost) + GetSysLogPath());
        return exitstatus::Failed;
    }
    return exitstatus::Done;
}
