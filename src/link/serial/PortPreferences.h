// The port map as the preferences file keeps it ("ポート割当", and the port dialog's stored port):
// the serial layer's PortMapSource that cv7f and cv7f-tool install at start-up, and the reading
// and storing of the map at a given preferences file.
#pragma once

#include "PortAssignment.h"

#include <QString>

namespace ports {

// Installs the preferences file of the program folder (GetPrefsPath(), read at every call) as the
// serial layer's PortMapSource.
void usePreferencesPortMap();

// The state of this machine: the preferences file at prefsPath and the serial backend's devices.
PortState currentState(const QString &prefsPath);
// Stores one port's device (by its whole path), keeping the others where they are now; "" gives the
// port its default. A name with a nameProblem is not stored (false).
bool storeAssignment(const QString &prefsPath, int port, const QString &device);

} // namespace ports
