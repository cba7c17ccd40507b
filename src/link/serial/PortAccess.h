// The remedy for a serial device that exists but that this user has no right to open: on this
// system a serial device belongs to a group (usually dialout), and a user outside it cannot use
// the port until added to the group and logged in again. A device only its owner may open
// (crw------- root, as many built-in ports are) is not helped by any group: the line says who may
// open it instead. The line is added to the messages that say a port cannot be used, whose own
// texts stay as they are.
#pragma once

#include "SerialBackend.h"

#include <QString>
#include <QStringList>

namespace ports {

// "/dev/ttyUSB0 を開く権限がありません。このユーザーを dialout グループに追加し（sudo usermod -aG
// dialout taro）、ログインし直して下さい。" Several devices of one group share the line.
QString permissionLine(const QStringList &devices, const QString &group, const QString &user);
// "/dev/ttyS0 を開く権限がありません。開けるのは root だけで、グループに追加しても使えません。…"
QString ownerOnlyLine(const QStringList &devices, const QString &owner);
// The line for devices refused for the same reason.
QString denialLine(const QStringList &devices, const comm::AccessDenial &denial, const QString &user);
// What the port list shows in its right column for a refused device: "権限なし（dialout）",
// "権限なし（root のみ）".
QString denialText(const comm::AccessDenial &denial);
// The login name of the user running the program.
QString currentUser();

// The line for COMn when its device exists and this user may not open it; "" otherwise.
QString portPermissionLine(qint16 port);
// The lines for the devices of COM1 to COM9 that this user may not open, one per owning group
// (or owner), joined with CR LF; "" when there are none.
QString allPortsPermissionLines();
// The same for the given devices.
QString permissionLines(const QStringList &devices);
// The message with the remedy as a line of its own under it; the message alone when there is none.
QString withRemedy(const QString &message, const QString &remedy);

} // namespace ports
