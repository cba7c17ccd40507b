#include "Win32ErrorsSystem.h"

#include <cerrno>

qint32 Win32CodeFromSystemErrno(int err)
{
    switch (err) {
    case EHOSTDOWN: // a USB adapter pulled out
        return 31;  // ERROR_GEN_FAILURE
    case EDQUOT:
        return 112; // ERROR_DISK_FULL
    default:
        return 0;
    }
}
