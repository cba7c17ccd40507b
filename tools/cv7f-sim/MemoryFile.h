// The device memory kept in a plain 4096-byte file between simulator runs.
#pragma once

#include <QByteArray>
#include <QString>

namespace sim {

struct MemoryLoad
{
    QByteArray memory; // DeviceModel::MemorySize bytes when error is empty
    QString error;
    bool ok() const { return error.isEmpty(); }
};

enum class MissingFile
{
    Erased,
    Error
};

// Reads a memory file. Any size other than 4096 bytes is refused rather than padded, so a wrong
// file never passes for a device. A file that does not exist gives an erased memory or an error.
MemoryLoad loadMemoryFile(const QString &path, MissingFile missing);

// Writes the memory over the file, creating it when needed.
// Returns an error text, empty on success.
QString saveMemoryFile(const QString &path, const QByteArray &memory);

} // namespace sim
