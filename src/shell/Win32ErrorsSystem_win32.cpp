#include "Win32ErrorsSystem.h"

// Windows reports its own failures as Win32 codes; its C library's errno values are all common.
qint32 Win32CodeFromSystemErrno(int)
{
    return 0;
}
