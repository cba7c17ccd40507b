// Win32 error codes as the program reports them, with their Japanese system texts.
// Failures of the platform below (files, serial ports) are translated into these codes so that
// SYSTEM.LOG reads the same on every platform.
#pragma once

#include <QString>

// The Japanese text of a Win32 error code; "" for codes outside the table (0 included).
QString Win32ErrorText(qint32 code);

// The number of codes the table holds.
int Win32ErrorTableSize();

// The Win32 code that corresponds to a POSIX errno value (1, ERROR_INVALID_FUNCTION, when
// nothing closer exists).
qint32 Win32CodeFromErrno(int err);

// The calling thread's last Win32 error, as the platform layers set it.
qint32 GetLastWin32Error();
void SetLastWin32Error(qint32 code);
