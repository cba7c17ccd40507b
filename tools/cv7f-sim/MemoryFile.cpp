#include "MemoryFile.h"

#include "DeviceModel.h"

#include <QFile>
#include <QFileInfo>

namespace sim {

MemoryLoad loadMemoryFile(const QString &path, MissingFile missing)
{
    MemoryLoad result;
    const QFileInfo info(path);
    if (!info.exists()) {
        if (missing == MissingFile::Erased)
            result.memory = DeviceModel::erasedMemory();
        else
            result.error = QStringLiteral("%1: no such file").arg(path);
        return result;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1: cannot read: %2")
                           .arg(path, info.isDir() ? QStringLiteral("is a folder") : file.errorString());
        return result;
    }
    // One byte more than needed tells a long file from a good one without reading it all.
    const QByteArray bytes = file.read(DeviceModel::MemorySize + 1);
    if (bytes.size() != DeviceModel::MemorySize) {
        result.error =
            QStringLiteral("%1: a memory file holds exactly %2 bytes").arg(path).arg(DeviceModel::MemorySize);
        return result;
    }
    result.memory = bytes;
    return result;
}

QString saveMemoryFile(const QString &path, const QByteArray &memory)
{
    // Overwritten in place: the file is saved after every block write, and replacing it (by
    // truncation or by renaming a new file over it) makes the file system flush it to disk each
    // time, which slows a write transfer down several times over.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("%1: cannot write: %2").arg(path, file.errorString());
    if (file.write(memory) != memory.size() ||
        (file.size() != memory.size() && !file.resize(memory.size())) || !file.flush())
        return QStringLiteral("%1: cannot write: %2").arg(path, file.errorString());
    return {};
}

} // namespace sim
