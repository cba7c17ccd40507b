// The errno values one system has and the other lacks, translated on the system that has them.
#pragma once

#include <QtGlobal>

// The Win32 code of such a value; 0 for any other.
qint32 Win32CodeFromSystemErrno(int err);
