/*
 * Shows which serial device each COM number stands for, or stores a new device for one number.
 * Both paths work from the preferences file: listing resolves its current state into a table,
 * while assigning checks the number and the device name, stores the pair and resolves again to
 * report the outcome. Problems with opening a device are reported as text and do not change the
 * exit status.
 */
#include "PortsCommand.h"

#include "Console.h"
#include "ExitStatus.h"
#include "PortAccess.h"
#include "PortAssignment.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"

#include <QFileInfo>

namespace {

const QString kAssign = QStringLiteral("assign");
const QChar kTab = QLatin1Char('\t');

QString sourceText(ports::Source source)
{
    switch (source) {
    case ports::Source::Stored:
        return QStringLiteral("割当");
    case ports::Source::FirstUse:
        return QStringLiteral("初回");
    case ports::Source::Default:
        return QStringLiteral("既定");
    case ports::Source::None:
        // None leaves the switch for the return below. With no default label, a compiler that
        // warns about unhandled enumerators can point out a source added later.
        break;
    }
    return QStringLiteral("なし");
}

int listPorts()
{
    const ports::PortState state = ports::currentState(GetPrefsPath());
    // The table is indexed by the port number itself, so the loop below starts at 1 and not at 0.
    const auto assigned = ports::resolve(state);
    comm::SerialBackend &backend = comm::serialBackend();

    // Six tab-separated columns; the rows built in the loop must keep this order. "-" fills a
    // column that has no answer, such as the access right of a device that is not connected.
    console::out(QStringLiteral("ポート\t割当\t由来\t接続\t権限\t説明"));
    // Advice on access rights is gathered during the loop and printed after both lists, so that it
    // does not break up the table.
    QStringList remedies;
    for (int n = 1; n <= ports::kPorts; ++n) {
        const ports::PortDevice &port = assigned[n];
        QString present = QStringLiteral("-");
        QString access = QStringLiteral("-");
        QString details;
        if (!port.path.isEmpty()) {
            const comm::DeviceKind kind = backend.deviceKind(port.path);
            if (kind == comm::DeviceKind::Serial) {
                present = QStringLiteral("あり");
                // An empty result means the device can be opened. Only a denial adds a line of
                // advice.
                const std::optional<comm::AccessDenial> denial = backend.accessDenial(port.path);
                access = denial ? ports::denialText(*denial) : QStringLiteral("可");
                if (denial)
                    remedies << ports::denialLine({port.path}, *denial, ports::currentUser());
                if (const comm::SerialDeviceInfo *device = ports::findDevice(port.path, state.devices))
                    details = ports::deviceDetails(*device);
            } else if (kind == comm::DeviceKind::Missing) {
                present = QStringLiteral("なし");
            } else {
                // A file, a pipe, /dev/null: there, but no port can be opened on it.
                present = QStringLiteral("使用不可");
                details = QStringLiteral("シリアル機器ではありません（") + ports::notSerialText(kind) +
                          QStringLiteral("）");
            }
        } else {
            // An empty path means the port's default device is taken by another number. If COM2
            // has been given /dev/ttyUSB0, an unassigned COM1 has nothing left to point to and its
            // row says so.
            details = ports::defaultDevice(n) + QStringLiteral(" は他のポートに割当済み");
        }
        console::out(QStringLiteral("COM%1").arg(n) + kTab +
                     (port.path.isEmpty() ? QStringLiteral("-") : port.path) + kTab +
                     sourceText(port.source) + kTab + present + kTab + access + kTab + details);
    }

    console::out(QString());
    if (state.devices.isEmpty()) {
        console::out(QStringLiteral("接続されているシリアル機器はありません。"));
    } else {
        console::out(QStringLiteral("接続されているシリアル機器（--assign にはこの名前を指定します）:"));
        for (const comm::SerialDeviceInfo &device : state.devices) {
            console::out(QStringLiteral("  ") + ports::storedName(device));
            // The second, indented line is printed only when it can add something to the name: a
            // stable path or some details.
            if (!device.stablePath.isEmpty() || !ports::deviceDetails(device).isEmpty())
                console::out(QStringLiteral("      ") + ports::deviceLabel(device));
        }
    }
    // The same advice can be collected for more than one row, and is printed once.
    remedies.removeDuplicates();
    if (!remedies.isEmpty()) {
        console::out(QString());
        for (const QString &line : remedies)
            console::out(line);
    }
    return exitstatus::Done;
}

} // namespace

QString PortsCommand::description() const
{
    return QStringLiteral(
        "COM1 から COM9 がどのシリアル機器を指すか（ポート割当）を、機器の有無、開く権限、説明とともに"
        "タブ区切りで表示し、接続されているシリアル機器を一覧します。--assign N DEVICE で COMN の機器を"
        "設定します（/dev/serial/by-id/ の名前がある機器はその名前で記録。none で既定の"
        " /dev/ttyUSB(N-1) に戻す）。");
}

QList<QCommandLineOption> PortsCommand::options() const
{
    return {QCommandLineOption(kAssign,
                               QStringLiteral("COMN に DEVICE（機器のパス、または none）を割り当てる"),
                               QStringLiteral("N"))};
}

int PortsCommand::execute(const QStringList &args)
{
    // The device follows the option as a positional argument.
    const bool assigning = std::any_of(args.begin(), args.end(), [](const QString &arg) {
        // The raw arguments are searched before parsing because the number of positional arguments
        // to demand depends on this option. In "--assign 3 /dev/ttyUSB0" the parser takes 3 as the
        // option's value, which leaves the device as the one positional argument. Without the
        // option none is accepted.
        return arg == QLatin1String("--assign") || arg.startsWith(QLatin1String("--assign="));
    });
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, assigning ? 1 : 0))
        return *end;
    if (!assigning)
        return listPorts();

    bool ok = false;
    const int port = parser.value(kAssign).toInt(&ok);
    // Text that is not a number, 0 and anything above kPorts stop here. The number later indexes
    // the resolved table, so this check must stay ahead of that.
    if (!ok || port < 1 || port > ports::kPorts)
        return usageError(QStringLiteral("ポート番号は 1 から %1 で指定して下さい: ").arg(ports::kPorts) +
                          parser.value(kAssign));
    QString device = parser.positionalArguments().constFirst();
    // From here on an empty device means "remove the assignment". The comparison is exact, so
    // "None" is treated as a device name.
    if (device == QLatin1String("none"))
        device.clear();
    device = ports::wholePath(device);
    if (const QString problem = ports::nameProblem(device); !problem.isEmpty()) {
        console::err(problem);
        return exitstatus::Failed;
    }
    if (!ports::storeAssignment(GetPrefsPath(), port, device)) {
        console::err(QStringLiteral("ポート割当を保存できませんでした。") + QStringLiteral("\r\n") +
                     GetPrefsPath() + QStringLiteral("\r\n") + prefs::lastWriteProblem());
        return exitstatus::Failed;
    }
    // The state is read again after storing, so the messages name the device the port now resolves
    // to. After "none" that is the default device.
    const ports::PortDevice now = ports::resolve(ports::currentState(GetPrefsPath()))[port];
    if (device.isEmpty()) {
        console::out(QStringLiteral("COM%1 の割当を外しました（既定: %2）。").arg(port).arg(now.path));
        return exitstatus::Done;
    }
    console::out(QStringLiteral("COM%1 に %2 を割り当てました。").arg(port).arg(now.path));
    // The assignment is already stored, so what follows only warns. A device may be assigned
    // before it is plugged in, and the command still ends with Done.
    const comm::DeviceKind kind = comm::serialBackend().deviceKind(now.path);
    if (kind == comm::DeviceKind::Missing)
        console::err(QStringLiteral("注意: ") + now.path + QStringLiteral(" には今は機器がありません。"));
    else if (kind != comm::DeviceKind::Serial)
        console::err(QStringLiteral("注意: ") + now.path + QStringLiteral(" はシリアル機器ではありません（") +
                     ports::notSerialText(kind) + QStringLiteral("）。このポートは使えません。"));
    else if (const QString line = ports::portPermissionLine(static_cast<qint16>(port)); !line.isEmpty())
        console::err(line);
    return exitstatus::Done;
}
