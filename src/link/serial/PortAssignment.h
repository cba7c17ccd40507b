// Which serial device each of the ports COM1 to COM9 stands for on this machine. The map lives in
// the preferences file ("ポート割当"), which the serial layer reads only through its PortMapSource;
// a port without an entry takes /dev/ttyUSB(n-1). Until the user has chosen a map, a single USB
// adapter plugged in is the device of the stored port, so that the first transfer works without
// any setting. A device is the device of at most one port.
#pragma once

#include "SerialBackend.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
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

// Why the name cannot be a port's device, or "" when it can. The port map is a line of code page
// 932 text per port: a control character (CR and LF above all) would break the line, and a
// character the code page lacks would be stored as "?", naming another device.
QString nameProblem(const QString &device);
// The name with its control characters written out (\r, \n, \x01), fit for a message.
QString printableName(const QString &device);

// Why a device that exists cannot serve as a serial port ("通常のファイル"), or "" when it can or
// when nothing is there.
QString notSerialText(comm::DeviceKind kind);

// One line that lets a person recognise the device: the path, then what is known of it, as
// "/dev/ttyUSB0  FT232R USB UART, FTDI, S/N A10K3, 0403:6001".
QString deviceLabel(const comm::SerialDeviceInfo &device);
// Only what is known of it ("FT232R USB UART, FTDI, S/N A10K3, 0403:6001"), or "".
QString deviceDetails(const comm::SerialDeviceInfo &device);

// What --port names: one of the ports COM1 to COM9, or a device given by its path (as other
// device tools take it: /dev/ttyUSB0, a /dev/serial/by-id name).
struct PortArgument
{
    int port = 0;   // 1 to 9, or 0 when a device is named
    QString device; // the whole path of the device named
};
// Reads a --port value: a number is a port, anything else a device path, held to the rules of an
// assigned device (a name the preferences file can hold, a device that is there and is a serial
// device). Nothing, with the reason in problem, when it can be neither.
std::optional<PortArgument> readPortArgument(const QString &value, QString *problem);

// What the serial layer is told of the user's choices: the stored port map (nothing while none was
// ever chosen) and the stored port number of the port dialog.
struct StoredPorts
{
    std::optional<QMap<int, QString>> map;
    qint16 port = 1;
};
// Where the stored choices come from, asked afresh on every call. The program and the tool install
// the preferences file as the source at start-up (PortPreferences.h); with none installed no map
// is stored and the stored port is 1.
using PortMapSource = std::function<StoredPorts()>;
void setPortMapSource(PortMapSource source);

// The state of this machine: the stored choices from the source and the serial backend's devices.
PortState currentState();
// The name stored for a path given by the user: a relative path made whole.
QString wholePath(const QString &device);

} // namespace ports
