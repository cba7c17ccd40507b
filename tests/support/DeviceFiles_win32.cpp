/*
 * Returns a null string, for which isEmpty() is true.
 */
#include "DeviceFiles.h"

QString existingDeviceInPlaceOfAFile()
{
    return QString();
}
