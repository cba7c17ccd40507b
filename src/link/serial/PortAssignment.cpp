/*
 * Works out which device each port stands for, edits that map and checks names before they enter
 * it. The installed source and the backend's device list are combined into a PortState, from which
 * resolve derives all ports without touching anything else; initialChoices keeps the part worth
 * storing and assign changes it. Device names are compared through the list of devices present,
 * because one adapter can be known by both its path and its stable name. The source is the one
 * piece of shared state and has to be installed before currentState can see any stored choice.
 */
#include "PortAssignment.h"

#include "Cp932.h"
#include "SystemPorts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ports {

namespace {

// Pads with zeros to four lower-case digits, so 0x403 becomes "0403".
QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// The single USB adapter present, or nullptr when there are none or several.
const comm::SerialDeviceInfo *onlyUsbDevice(const QList<comm::SerialDeviceInfo> &devices)
{
    const comm::SerialDeviceInfo *found = nullptr;
    for (const comm::SerialDeviceInfo &device : devices) {
        if (!device.isUsb())
            continue;
        // A second adapter makes the choice ambiguous, so none is picked rather than the first one
        // listed.
        if (found)
            return nullptr;
        found = &device;
    }
    return found;
}

} // namespace

QString defaultDevice(int n)
{
    return defaultPortDevice(n);
}

QString storedName(const comm::SerialDeviceInfo &device)
{
    return device.stablePath.isEmpty() ? device.path : device.stablePath;
}

// The pointer leads into the caller's list and is valid only while that list exists unchanged.
const comm::SerialDeviceInfo *findDevice(const QString &name, const QList<comm::SerialDeviceInfo> &devices)
{
    if (name.isEmpty())
        return nullptr;
    for (const comm::SerialDeviceInfo &device : devices) {
        if (device.path == name || (!device.stablePath.isEmpty() && device.stablePath == name))
            return &device;
    }
    return nullptr;
}

bool sameDevice(const QString &a, const QString &b, const QList<comm::SerialDeviceInfo> &devices)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const comm::SerialDeviceInfo *device = findDevice(a, devices);
    // Both lookups return addresses in the same list, so equal pointers mean one device. The null
    // test matters: two different names of absent devices both give nullptr and would otherwise
    // count as the same.
    return device && device == findDevice(b, devices);
}

std::array<PortDevice, kPorts + 1> resolve(const PortState &state)
{
    std::array<PortDevice, kPorts + 1> ports;
    // A stored map rules out the first-use device even when the map is empty; having a map at all
    // means the user has chosen.
    if (state.stored) {
        for (auto it = state.stored->cbegin(); it != state.stored->cend(); ++it) {
            // Keys outside 1 to kPorts would index past the array. An entry with an empty value is
            // treated like a missing one and gets the default below.
            if (it.key() >= 1 && it.key() <= kPorts && !it.value().isEmpty())
                ports[it.key()] = PortDevice{it.value(), Source::Stored};
        }
    } else if (state.storedPort >= 1 && state.storedPort <= kPorts) {
        if (const comm::SerialDeviceInfo *only = onlyUsbDevice(state.devices))
            ports[state.storedPort] = PortDevice{storedName(*only), Source::FirstUse};
    }
    // Runs after all stored and first-use devices are placed, because a higher port may claim a
    // lower port's default. If COM3 is stored as /dev/ttyUSB0, COM1 finds its default taken and
    // ends with Source::None, while COM2 still gets /dev/ttyUSB1.
    for (int n = 1; n <= kPorts; ++n) {
        if (!ports[n].path.isEmpty())
            continue;
        const QString fallback = defaultDevice(n);
        bool taken = false;
        for (int m = 1; m <= kPorts && !taken; ++m) {
            const PortDevice &other = ports[m];
            taken = m != n && (other.source == Source::Stored || other.source == Source::FirstUse) &&
                    sameDevice(other.path, fallback, state.devices);
        }
        ports[n] = taken ? PortDevice{QString(), Source::None} : PortDevice{fallback, Source::Default};
    }
    return ports;
}

QMap<int, QString> initialChoices(const PortState &state)
{
    QMap<int, QString> choices;
    const std::array<PortDevice, kPorts + 1> ports = resolve(state);
    for (int n = 1; n <= kPorts; ++n) {
        // Defaults are left out, so a port the user never set keeps following the default rule
        // instead of being fixed in the stored map.
        if (ports[n].source == Source::Stored || ports[n].source == Source::FirstUse)
            choices.insert(n, ports[n].path);
    }
    return choices;
}

// Works on its own copy of the choices and returns it; an out-of-range port returns them
// unchanged.
QMap<int, QString> assign(QMap<int, QString> choices, int port, const QString &device,
                          const QList<comm::SerialDeviceInfo> &devices)
{
    if (port < 1 || port > kPorts)
        return choices;
    if (device.isEmpty()) {
        choices.remove(port);
        return choices;
    }
    const comm::SerialDeviceInfo *present = findDevice(device, devices);
    // An absent device keeps the name as given, so a port can be assigned while its adapter is
    // unplugged.
    const QString name = present ? storedName(*present) : device;
    for (auto it = choices.begin(); it != choices.end();) {
        // Compared as devices, not as text: if COM1 holds /dev/ttyUSB0 and COM3 is given the same
        // adapter by its stable name, COM1's entry goes. The iterator advances either through
        // erase or through ++, never both, since erase already returns the next entry.
        if (it.key() != port && sameDevice(it.value(), name, devices))
            it = choices.erase(it);
        else
            ++it;
    }
    choices.insert(port, name);
    return choices;
}

QString printableName(const QString &device)
{
    QString shown;
    shown.reserve(device.size());
    for (const QChar ch : device) {
        const char16_t c = ch.unicode();
        if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c < 0x20 || c == 0x7F)
            shown += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        else
            shown += ch;
    }
    return shown;
}

QString nameProblem(const QString &device)
{
    // Checked first so that the message can show the name through printableName; the raw name
    // would break the message's own line.
    const bool control = std::any_of(device.cbegin(), device.cend(),
                                     [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; });
    if (control)
        return printableName(device) +
               QStringLiteral(" には改行などの制御文字が含まれているため、ポートに割り当てられません。");
    // Encoding and decoding again changes the name when the code page lacks one of its characters,
    // so any difference means it could not be stored faithfully.
    if (cp932::decode(cp932::encode(device)) != device)
        return device + QStringLiteral(" にはシフトJISで表せない文字が含まれているため、ポートに割り当てられ"
                                       "ません。シフトJISで表せる名前のシンボリックリンクを作り、"
                                       "その名前を指定して下さい。");
    return {};
}

QString notSerialText(comm::DeviceKind kind)
{
    switch (kind) {
    case comm::DeviceKind::RegularFile:
        return QStringLiteral("通常のファイル");
    case comm::DeviceKind::Directory:
        return QStringLiteral("ディレクトリ");
    case comm::DeviceKind::Fifo:
        return QStringLiteral("名前付きパイプ");
    case comm::DeviceKind::OtherDevice:
        return QStringLiteral("端末ではないデバイス");
    case comm::DeviceKind::Other:
        return QStringLiteral("ソケットなど");
    // Missing and Serial both give an empty text, so a caller that must tell them apart has to
    // test the kind itself, as readPortArgument does.
    case comm::DeviceKind::Missing:
    case comm::DeviceKind::Serial:
        break;
    }
    return {};
}

QString deviceDetails(const comm::SerialDeviceInfo &device)
{
    QStringList parts;
    if (!device.description.isEmpty())
        parts << device.description;
    if (!device.manufacturer.isEmpty())
        parts << device.manufacturer;
    if (!device.serialNumber.isEmpty())
        parts << QStringLiteral("S/N ") + device.serialNumber;
    // Tests whether both ids are known, not their values; a single id is left out.
    if (device.vendorId && device.productId)
        parts << hex4(*device.vendorId) + QLatin1Char(':') + hex4(*device.productId);
    return parts.join(QStringLiteral(", "));
}

QString deviceLabel(const comm::SerialDeviceInfo &device)
{
    const QString details = deviceDetails(device);
    return details.isEmpty() ? device.path : device.path + QStringLiteral("  ") + details;
}

namespace {
PortMapSource g_source;
}

void setPortMapSource(PortMapSource source)
{
    g_source = std::move(source);
}

PortState currentState()
{
    // Without a source, the default StoredPorts gives no map and port 1, which leaves the
    // first-use rule in force for COM1.
    const StoredPorts stored = g_source ? g_source() : StoredPorts{};
    return PortState{stored.map, comm::serialBackend().devices(), stored.port};
}

QString wholePath(const QString &device)
{
    // The program may later run from another folder.
    return device.isEmpty() || device.startsWith(QLatin1Char('/'))
               ? device
               : QDir::cleanPath(QFileInfo(device).absoluteFilePath());
}

// On failure the reason is written through problem, which must not be null; on success it is left
// untouched.
std::optional<PortArgument> readPortArgument(const QString &value, QString *problem)
{
    bool isNumber = false;
    const int port = value.toInt(&isNumber);
    // A value that reads as a number is never tried as a path: "3" is COM3 and "12" is refused. A
    // file with such a name can still be given as "./3". Digits too large for an int fail the
    // conversion and go on as a path.
    if (isNumber) {
        if (port >= 1 && port <= kPorts)
            return PortArgument{port, QString()};
        *problem = QStringLiteral("ポート番号は 1 から %1 で指定して下さい: ").arg(kPorts) + value;
        return std::nullopt;
    }
    if (value.isEmpty()) {
        *problem = QStringLiteral("ポート番号（1 から %1）か機器のパスを指定して下さい。").arg(kPorts);
        return std::nullopt;
    }
    // Made whole before the checks, so that the name tested is the same one that is returned.
    const QString device = wholePath(value);
    if (const QString name = nameProblem(device); !name.isEmpty()) {
        *problem = name;
        return std::nullopt;
    }
    const comm::DeviceKind kind = comm::serialBackend().deviceKind(device);
    if (kind == comm::DeviceKind::Missing) {
        *problem = device + QStringLiteral(" には機器がありません。");
        return std::nullopt;
    }
    if (kind != comm::DeviceKind::Serial) {
        *problem = device + QStringLiteral(" はシリアル機器ではありません（") + notSerialText(kind) +
                   QStringLiteral("）。");
        return std::nullopt;
    }
    // Port 0 tells the caller that the device field holds the answer.
    return PortArgument{0, device};
}

} // namespace ports
