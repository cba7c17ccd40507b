// A small file system of its own (tmpfs) for the tests of what happens when a disk is full.
// Mounting needs root; elsewhere the fixture says why it cannot run, and the test skips.
#pragma once

#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    // A tmpfs of the given size, mounted on a new temporary folder, or on the folder mountOn (an
    // empty folder that outlives the disk).
    explicit SmallDisk(qint64 bytes = 256 * 1024, const QString &mountOn = QString());
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted ("" when it is).
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Takes every free byte with a filler file, so that the next write that needs a block fails.
    void fill();
    // Gives the filler's bytes back.
    void release();

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    QString m_skipReason;
};
