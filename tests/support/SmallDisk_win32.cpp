// Windows has no file system a test can mount for itself: the full-disk tests skip there.
#include "SmallDisk.h"

SmallDisk::SmallDisk(qint64, const QString &mountOn) : m_path(mountOn.isEmpty() ? m_dir.path() : mountOn)
{
    m_skipReason = QStringLiteral("Windows has no small file system a test can mount (tmpfs is Linux's)");
}

SmallDisk::~SmallDisk() = default;

void SmallDisk::fill() {}

void SmallDisk::release() {}
