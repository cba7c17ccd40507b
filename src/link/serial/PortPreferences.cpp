/*
 * Combines the stored port map and COM port with the backend's device list, and writes a changed
 * assignment back to the same preferences file.
 */
#include "PortPreferences.h"

#include "Preferences.h"
#include "ProgramFolder.h"

namespace ports {

void usePreferencesPortMap()
{
    setPortMapSource([] {
        const QString prefsPath = GetPrefsPath();
        return StoredPorts{prefs::portMap(prefsPath), prefs::comPort(prefsPath)};
    });
}

PortState currentState(const QString &prefsPath)
{
    return PortState{prefs::portMap(prefsPath), comm::serialBackend().devices(), prefs::comPort(prefsPath)};
}

bool storeAssignment(const QString &prefsPath, int port, const QString &device)
{
    const QString name = wholePath(device);
    // Checked on what wholePath returns, before the preferences are read or written, so a refusal
    // changes nothing.
    if (!nameProblem(name).isEmpty())
        return false;
    const PortState state = currentState(prefsPath);
    return prefs::setPortMap(prefsPath, assign(initialChoices(state), port, name, state.devices));
}

} // namespace ports
