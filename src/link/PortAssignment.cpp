/*
 * Decides which serial device each COM port stands for and edits that choice. Resolution works
 * from a snapshot of the stored map, the devices present and the stored port: explicit entries or
 * the lone USB adapter come first, then defaults fill the ports left over. Editing starts from the
 * resolved ports without their defaults, changes one entry and writes the whole map back. Names
 * are compared through the device list, so a path and a stable name can meet as one device.
 */
#include "PortAssignment.h"

#include "Preferences.h"

#include <QDir>
#include <QFileInfo>

namespace ports {

namespace {

// Pads to four lower-case digits, so 0x403 becomes "0403".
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
        // A second USB adapter makes the choice ambiguous, so neither is taken.
        if (found)
            return nullptr;
        // Points into the caller's list, which must outlive the result.
        found = &device;
    }
    return found;
}

} // namespace

QString defaultDevice(int n)
{
    return QStringLiteral("/dev/ttyUSB") + QString::number(n - 1);
}

QString storedName(const comm::SerialDeviceInfo &device)
{
    return device.stablePath.isEmpty() ? device.path : device.stablePath;
}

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
    // Both names must lead to the same element of the list, hence the pointer comparison. Names of
    // absent devices match only when their text is equal.
    const comm::SerialDeviceInfo *device = findDevice(a, devices);
    return device && device == findDevice(b, devices);
}

std::array<PortDevice, kPorts + 1> resolve(const PortState &state)
{
    std::array<PortDevice, kPorts + 1> ports;
    // A stored map counts as chosen even when it is empty, which rules out the first-use adapter.
    if (state.stored) {
        for (auto it = state.stored->cbegin(); it != state.stored->cend(); ++it) {
            // The range check keeps a stray key in the map from indexing outside the array.
            if (it.key() >= 1 && it.key() <= kPorts && !it.value().isEmpty())
                ports[it.key()] = PortDevice{it.value(), Source::Stored};
        }
    } else if (state.storedPort >= 1 && state.storedPort <= kPorts) {
        if (const comm::SerialDeviceInfo *only = onlyUsbDevice(state.devices))
            ports[state.storedPort] = PortDevice{storedName(*only), Source::FirstUse};
    }
    for (int n = 1; n <= kPorts; ++n) {
        if (!ports[n].path.isEmpty())
            continue;
        const QString fallback = defaultDevice(n);
        bool taken = false;
        // Only explicit assignments can take a default away, as the defaults differ from one
        // another. With COM3 stored as /dev/ttyUSB0, COM1 ends with no device while COM2 still
        // gets /dev/ttyUSB1.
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
    // Defaults are left out so that storing the result does not turn them into fixed entries.
    for (int n = 1; n <= kPorts; ++n) {
        if (ports[n].source == Source::Stored || ports[n].source == Source::FirstUse)
            choices.insert(n, ports[n].path);
    }
    return choices;
}

QMap<int, QString> assign(QMap<int, QString> choices, int port, const QString &device,
                          const QList<comm::SerialDeviceInfo> &devices)
{
    if (port < 1 || port > kPorts)
        return choices;
    if (device.isEmpty()) {
        choices.remove(port);
        return choices;
    }
    // A device that is not plugged in keeps the name it was given, so it can still be assigned.
    const comm::SerialDeviceInfo *present = findDevice(device, devices);
    const QString name = present ? storedName(*present) : device;
    // erase() already returns the next entry, so the iterator advances only when nothing is
    // removed.
    for (auto it = choices.begin(); it != choices.end();) {
        if (it.key() != port && sameDevice(it.value(), name, devices))
            it = choices.erase(it);
        else
            ++it;
    }
    choices.insert(port, name);
    return choices;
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
    if (device.vendorId && device.productId)
        parts << hex4(*device.vendorId) + QLatin1Char(':') + hex4(*device.productId);
    return parts.join(QStringLiteral(", "));
}

QString deviceLabel(const comm::SerialDeviceInfo &device)
{
    const QString details = deviceDetails(device);
    return details.isEmpty() ? device.path : device.path + QStringLiteral("  ") + details;
}

PortState currentState(const QString &prefsPath)
{
    return PortState{prefs::portMap(prefsPath), comm::serialBackend().devices(), prefs::comPort(prefsPath)};
}

bool storeAssignment(const QString &prefsPath, int port, const QString &device)
{
    // Once a map is stored the first-use rule no longer applies, so the adapter it gave to a port
    // must be written along with the new entry. With stored port 2 and one adapter, assigning
    // another device to COM5 stores entries for both 2 and 5.
    const PortState state = currentState(prefsPath);
    // A path is stored whole: the program may later run from another folder.
    const QString name = device.isEmpty() || device.startsWith(QLatin1Char('/'))
                             ? device
                             : QDir::cleanPath(QFileInfo(device).absoluteFilePath());
    return prefs::setPortMap(prefsPath, assign(initialChoices(state), port, name, state.devices));
}

} // namespace ports
