// errno translation and the per-thread last error. The text table is in Win32ErrorTexts.cpp.
#include "Win32Errors.h"

#include "Win32ErrorsSystem.h"

#include <cerrno>

namespace {
thread_local qint32 t_lastError = 0;
}

qint32 Win32CodeFromErrno(int err)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return 2; // ERROR_FILE_NOT_FOUND
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EISDIR:
        return 5; // ERROR_ACCESS_DENIED
    case EBADF:
        return 6; // ERROR_INVALID_HANDLE
    case EIO:
    case EPIPE:
        return 31; // ERROR_GEN_FAILURE
    case EEXIST:
        return 80; // ERROR_FILE_EXISTS
    case EINVAL:
        return 87; // ERROR_INVALID_PARAMETER
    case ENOSPC:
        return 112; // ERROR_DISK_FULL
    case ENAMETOOLONG:
        return 206; // ERROR_FILENAME_EXCED_RANGE
    case ETIMEDOUT:
        return 1121; // ERROR_COUNTER_TIMEOUT
    default:
        // The values only one system has.
        if (const qint32 code = Win32CodeFromSystemErrno(err))
            return code;
        return 1; // ERROR_INVALID_FUNCTION
    }
}

qint32 GetLastWin32Error()
{
    return t_lastError;
}

void SetLastWin32Error(qint32 code)
{
    t_lastError = code;
}
