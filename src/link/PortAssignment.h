// Which serial device each of the ports COM1 to COM9 stands for on this machine. The map lives in
// the preferences file ("ポート割当"); a port without an entry takes /dev/ttyUSB(n-1). Until the
// user has chosen a map, a single USB adapter plugged in is the device of the stored port, so that
// the first transfer works without any setting. A device is the device of at most one port.
#pragma once

#include "SerialBackend.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

namespace ports {

constexpr int kPorts = 9;

enum class Source
{
    Stored,   // the port map names it
    FirstUse, // the only USB adapter present, for the stored port, while no map is chosen
    Default,  // /dev/ttyUSB(n-1)
    None      // the default device is assigned to another port
};

struct PortDevice
{
    QString path; // "" for Source::None
    Source source = Source::None;
};

// What decides the ports: the stored map (nothing when none was ever chosen), the devices present
// and the stored port number of the port dialog.
struct PortState
{
    std::optional<QMap<int, QString>> stored;
    QList<comm::SerialDeviceInfo> devices;
    qint16 storedPort = 1;
};

// "/dev/ttyUSB" + (n - 1).
QString defaultDevice(int n);
// The name to store for a device: its /dev/serial/by-id name when it has one, so that the
// assignment follows the adapter into another USB socket.
QString storedName(const comm::SerialDeviceInfo &device);
// The device present that the name (its path or its stable name) refers to; nullptr when none.
const comm::SerialDeviceInfo *findDevice(const QString &name, const QList<comm::SerialDeviceInfo> &devices);
// True when the two names are the same device: equal, or the path and the stable name of one
// device present.
bool sameDevice(const QString &a, const QString &b, const QList<comm::SerialDeviceInfo> &devices);

// The device of each port; index 0 is unused.
std::array<PortDevice, kPorts + 1> resolve(const PortState &state);

// What the assignment window starts from: the stored entries, and the first-use device where it
// applies, so that storing the window's choices keeps every port on the device it has now.
QMap<int, QString> initialChoices(const PortState &state);
// The choices with the device given to the port (by its stored name when it is present; ""
// takes the port's entry away). Another port that held the same device loses it.
QMap<int, QString> assign(QMap<int, QString> choices, int port, const QString &device,
                          const QList<comm::SerialDeviceInfo> &devices);

// One line that lets a person recognise the device: the path, then what is known of it, as
// "/dev/ttyUSB0  FT232R USB UART, FTDI, S/N A10K3, 0403:6001".
QString deviceLabel(const comm::SerialDeviceInfo &device);
// Only what is known of it ("FT232R USB UART, FTDI, S/N A10K3, 0403:6001"), or "".
QString deviceDetails(const comm::SerialDeviceInfo &device);

// The state of this machine: the preferences file at prefsPath and the serial backend's devices.
PortState currentState(const QString &prefsPath);
// Stores one port's device, keeping the others where they are now; "" gives the port its default.
bool storeAssignment(const QString &prefsPath, int port, const QString &device);

} // namespace ports
