/*
 * Answers with a fixed path, without checking that it exists.
 */
#include "DeviceFiles.h"

QString existingDeviceInPlaceOfAFile()
{
    return QStringLiteral("/dev/zero");
}
