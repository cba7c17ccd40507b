/*
 * Turns a serial device the user may not open into a Japanese line naming the group to join and
 * the command for it. The port functions ask the serial backend which group stands in the way and
 * pass its answer on to the formatter. An empty string means "nothing to remedy" throughout, so a
 * caller can hand either result straight to the function that appends it to a message.
 */
#include "PortAccess.h"

#include "SerialBackend.h"
#include "mdlComm.h"

#include <QList>
#include <QPair>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace ports {

QString permissionLine(const QStringList &devices, const QString &group, const QString &user)
{
    return devices.join(QStringLiteral("、")) + QStringLiteral(" を開く権限がありません。このユーザーを ") +
           group + QStringLiteral(" グループに追加し（sudo usermod -aG ") + group + QLatin1Char(' ') + user +
           QStringLiteral("）、ログインし直して下さい。");
}

QString currentUser()
{
    // A user ID without an entry in the password database has no login name, so its number stands
    // in.
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}

namespace {

// The group that keeps this user from COMn's device, or "".
QString deniedGroup(qint16 port, QString *device)
{
    const QString path = CommDevicePath(port);
    comm::SerialBackend &backend = comm::serialBackend();
    // The device is set only past this check, so callers read it only when the returned group is
    // not empty.
    if (path.isEmpty() || !backend.exists(path))
        return {};
    *device = path;
    return backend.accessDenial(path);
}

} // namespace

QString portPermissionLine(qint16 port)
{
    QString device;
    const QString group = deniedGroup(port, &device);
    return group.isEmpty() ? QString() : permissionLine({device}, group, currentUser());
}

QString allPortsPermissionLines()
{
    // Devices by group, in the order of the ports.
    QList<QPair<QString, QStringList>> groups;
    for (qint16 port = 1; port <= comm::kLastPort; ++port) {
        QString device;
        const QString group = deniedGroup(port, &device);
        if (group.isEmpty())
            continue;
        // A linear search keeps groups in the order their first port appears: COM1 and COM3 in one
        // group and COM2 in another give two lines, the first naming both devices.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == group; });
        if (it == groups.end())
            groups.append({group, {device}});
        else if (!it->second.contains(device))
            it->second.append(device);
    }
    QStringList lines;
    for (const auto &[group, devices] : groups)
        lines << permissionLine(devices, group, currentUser());
    return lines.join(QStringLiteral("\r\n"));
}

QString withRemedy(const QString &message, const QString &remedy)
{
    return remedy.isEmpty() ? message : message + QStringLiteral("\r\n") + remedy;
}

} // namespace ports
