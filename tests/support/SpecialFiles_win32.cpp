/*
 * Gives an empty path, so no device is named here.
 */
#include "SpecialFiles.h"

QString existingDeviceInPlaceOfAFile()
{
    return QString();
}
