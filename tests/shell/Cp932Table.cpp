/*
 * Parses the text resource into two hash maps, one for each direction of the conversion, on the
 * first request, and hands out that same constant table from then on. A resource that cannot be
 * opened leaves both maps empty.
 */
#include "Cp932Table.h"

#include <QFile>

namespace {

Cp932Table load()
{
    Cp932Table table;
    QFile file(QStringLiteral(":/cp932-table.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QList<QByteArray> fields = raw.trimmed().split(' ');
        // Skips the empty piece after a final newline.
        if (fields.size() != 3)
            continue;
        if (fields[0] == "E")
            table.encode.insert(static_cast<char16_t>(fields[1].toUInt(nullptr, 16)), QByteArray::fromHex(fields[2]));
        else if (fields[0] == "D")
            table.decode.insert(QByteArray::fromHex(fields[1]), static_cast<char16_t>(fields[2].toUInt(nullptr, 16)));
    }
    return table;
}

} // namespace

const Cp932Table &Cp932Table::instance()
{
    static const Cp932Table table = load();
    return table;
}
