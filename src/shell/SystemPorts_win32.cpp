/*
 * Puts the unchanged number after the device prefix: 3 gives \\.\COM3.
 */
#include "SystemPorts.h"

QString defaultPortDevice(int n)
{
    return QStringLiteral("\\\\.\\COM") + QString::number(n);
}
