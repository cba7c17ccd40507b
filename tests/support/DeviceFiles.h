// A device where a test needs a path that exists and is no disk file: /dev/zero on Linux, which
// reads without end. Windows has none (its device names, NUL and the like, are not there as
// files for the program); the Windows file tests refuse those names themselves.
#pragma once

#include <QString>

// "" where the system has no such device.
QString existingDeviceInPlaceOfAFile();
