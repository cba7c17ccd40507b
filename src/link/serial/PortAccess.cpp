/*
 * Finds out whether the user is refused a serial device and words the remedy to show. A path is
 * first checked for existence, then the backend is asked for a denial, and the denial's group
 * decides the wording: a group to join, or an owner who alone may open the device. For several
 * devices the denials are gathered by cause before the text is built, so devices refused for the
 * same reason share one line. An empty result means there is nothing to add, and withRemedy then
 * leaves the message unchanged.
 */
#include "PortAccess.h"

#include "mdlComm.h"

#include <QList>
#include <QPair>

#include <algorithm>

namespace ports {

QString permissionLine(const QStringList &devices, const QString &group, const QString &user)
{
    return devices.join(QStringLiteral("、")) + QStringLiteral(" を開く権限がありません。このユーザーを ") +
           group + QStringLiteral(" グループに追加し（sudo usermod -aG ") + group + QLatin1Char(' ') + user +
           QStringLiteral("）、ログインし直して下さい。");
}

QString ownerOnlyLine(const QStringList &devices, const QString &owner)
{
    return devices.join(QStringLiteral("、")) + QStringLiteral(" を開く権限がありません。開けるのは ") +
           owner + QStringLiteral(" だけで、グループに追加しても使えるようにはなりません。") +
           QStringLiteral("管理者に機器の権限を変えてもらう（udev の規則）か、別の機器を使って下さい。");
}

QString denialLine(const QStringList &devices, const comm::AccessDenial &denial, const QString &user)
{
    // An empty group marks a device that group membership cannot open; denialText and
    // permissionLines rely on the same convention.
    return denial.group.isEmpty() ? ownerOnlyLine(devices, denial.owner)
                                  : permissionLine(devices, denial.group, user);
}

QString denialText(const comm::AccessDenial &denial)
{
    return denial.group.isEmpty() ? QStringLiteral("権限なし（%1 のみ）").arg(denial.owner)
                                  : QStringLiteral("権限なし（%1）").arg(denial.group);
}

namespace {

// An empty path or an absent device gives no denial, so an unplugged adapter is never reported as
// a permission problem.
std::optional<comm::AccessDenial> denialOf(const QString &device)
{
    comm::SerialBackend &backend = comm::serialBackend();
    if (device.isEmpty() || !backend.exists(device))
        return std::nullopt;
    return backend.accessDenial(device);
}

} // namespace

QString portPermissionLine(qint16 port)
{
    const QString device = CommDevicePath(port);
    const std::optional<comm::AccessDenial> denial = denialOf(device);
    return denial ? denialLine({device}, *denial, currentUser()) : QString();
}

QString permissionLines(const QStringList &devices)
{
    // Devices by what refuses them (a group, or an owner alone), in the order given.
    QList<QPair<QString, QPair<comm::AccessDenial, QStringList>>> reasons;
    for (const QString &device : devices) {
        const std::optional<comm::AccessDenial> denial = denialOf(device);
        if (!denial)
            continue;
        // The prefix keeps a group and an owner of the same name apart: "g:root" and "u:root" need
        // different remedies.
        const QString key = denial->group.isEmpty() ? QStringLiteral("u:") + denial->owner
                                                    : QStringLiteral("g:") + denial->group;
        // A list searched from the front keeps the causes in the order first met. With ttyUSB0
        // (dialout), ttyS0 (root only) and ttyUSB1 (dialout), the result is two lines: ttyUSB0 and
        // ttyUSB1 together, then ttyS0.
        auto it = std::find_if(reasons.begin(), reasons.end(), [&](const auto &r) { return r.first == key; });
        if (it == reasons.end())
            reasons.append({key, {*denial, {device}}});
        else if (!it->second.second.contains(device))
            it->second.second.append(device);
    }
    QStringList lines;
    for (const auto &reason : reasons)
        lines << denialLine(reason.second.second, reason.second.first, currentUser());
    return lines.join(QStringLiteral("\r\n"));
}

QString allPortsPermissionLines()
{
    QStringList devices;
    // Ports without a device may add an empty path here, since denialOf skips it.
    for (qint16 port = 1; port <= comm::kLastPort; ++port)
        devices << CommDevicePath(port);
    return permissionLines(devices);
}

QString withRemedy(const QString &message, const QString &remedy)
{
    return remedy.isEmpty() ? message : message + QStringLiteral("\r\n") + remedy;
}

} // namespace ports
