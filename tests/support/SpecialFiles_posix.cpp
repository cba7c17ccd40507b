/*
 * Gives the path of a device that is no regular file.
 */
#include "SpecialFiles.h"

QString existingDeviceInPlaceOfAFile()
{
    return QStringLiteral("/dev/zero");
}
