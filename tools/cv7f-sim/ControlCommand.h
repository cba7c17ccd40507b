// The simulator's control channel: one command per line on stdin, parsed into a value the
// executable carries out. Parsing checks every argument, so a command either runs whole or is
// refused with a reason.
#pragma once

#include "DeviceModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace sim {

struct ControlCommand
{
    enum class Kind
    {
        Blank,   // empty line: nothing to do, nothing answered
        Invalid, // error holds the reason
        On,
        Off,
        Event, // bytes: the event text and its CR
        Send,  // bytes: raw bytes, no terminator
        Fault, // faultName, faultArgument
        Dump,  // path: empty for statistics, else the file to write the memory to
        Peek,  // address, count
        Load,  // path
        Status,
        Help,
        Quit,
    };

    Kind kind = Kind::Blank;
    QString error;
    QByteArray bytes;
    QString path;
    QString faultName;
    QString faultArgument;
    int address = 0;
    int count = DeviceModel::BlockSize;
};

ControlCommand parseControlLine(const QByteArray &line);

// Changes one fault ("none" clears them all). Returns an error text, or nothing when applied.
std::optional<QString> applyFault(Faults &faults, const QString &name, const QString &argument);

// Turns \r, \n, \t, \\ and \xHH into their bytes; nullopt for a broken escape.
std::optional<QByteArray> decodeEscapes(QByteArrayView text);

// The one-line summary the "help" command prints.
QString controlHelp();

} // namespace sim
