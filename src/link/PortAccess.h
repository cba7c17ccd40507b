// The remedy for a serial device that exists but that this user has no right to open: on this
// system a serial device belongs to a group (usually dialout), and a user outside it cannot use
// the port until added to the group and logged in again. The line is added to the messages that
// say a port cannot be used, whose own texts stay as they are.
#pragma once

#include <QString>
#include <QStringList>

namespace ports {

// "/dev/ttyUSB0 を開く権限がありません。このユーザーを dialout グループに追加し（sudo usermod -aG
// dialout taro）、ログインし直して下さい。" Several devices of one group share the line.
QString permissionLine(const QStringList &devices, const QString &group, const QString &user);
// The login name of the user running the program.
QString currentUser();

// The line for COMn when its device exists and this user may not open it; "" otherwise.
QString portPermissionLine(qint16 port);
// The lines for the devices of COM1 to COM9 that this user may not open, one per owning group,
// joined with CR LF; "" when there are none.
QString allPortsPermissionLines();
// The message with the remedy as a line of its own under it; the message alone when there is none.
QString withRemedy(const QString &message, const QString &remedy);

} // namespace ports
