// The serial device a COM port stands for when the user has assigned none: on Linux the USB
// adapters in the order the system numbered them (COM1 is /dev/ttyUSB0), on Windows the COM port
// of the same number (\\.\COM1).
#pragma once

#include <QString>

// n from 1 to 9.
QString defaultPortDevice(int n);
