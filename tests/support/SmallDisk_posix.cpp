/*
 * Mounts a tmpfs of the given size at m_path for the life of the object, while fill and release
 * take and return its free space through one filler file. Without root, or when the mount fails,
 * only m_skipReason is set.
 */
#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const char *const kFiller = ".filler";
}

// m_path may read m_dir here because m_dir is declared before it.
SmallDisk::SmallDisk(qint64 bytes, const QString &mountOn) : m_path(mountOn.isEmpty() ? m_dir.path() : mountOn)
{
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("a small file system needs root to mount (tmpfs)");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_skipReason = QStringLiteral("tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even with files still open on it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    const int fd = ::open(QFile::encodeName(filePath(QLatin1String(kFiller))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char block[4096];
    // Ends when a write fails: a size of 256 KiB holds at most 64 of these blocks.
    std::memset(block, 0, sizeof block);
    // Whole blocks first, then the last bytes one at a time.
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
}

void SmallDisk::release()
{
    QFile::remove(filePath(QLatin1String(kFiller)));
}
