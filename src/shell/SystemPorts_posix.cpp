/*
 * Subtracts one because ttyUSB numbers start at zero: 3 gives /dev/ttyUSB2.
 */
#include "SystemPorts.h"

QString defaultPortDevice(int n)
{
    return QStringLiteral("/dev/ttyUSB") + QString::number(n - 1);
}
