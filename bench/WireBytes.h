// The bytes a transfer put on the wire, in each direction, added up from its log lines ("送信：…",
// "受信：…"), for the benchmarks that set a transfer's time against the line's.
#pragma once

#include <QString>

struct WireBytes
{
    qint64 sent = 0;
    qint64 received = 0;

    void add(const QString &line)
    {
        const QString comment = line.section(QStringLiteral("："), 1);
        if (line.startsWith(QStringLiteral("送信："))) {
            if (comment == QLatin1String("V"))
                sent += 2; // V CR
            else if (comment.startsWith(QLatin1String("RO")) || comment.startsWith(QLatin1String("WO")))
                sent += 7; // request and CR
            else
                sent += comment.size() / 2; // block data in hexadecimal
        } else if (line.startsWith(QStringLiteral("受信："))) {
            if (comment == QStringLiteral("機種ｺｰﾄﾞ待ち"))
                return;
            if (comment == QLatin1String("OK"))
                received += 3; // acknowledgement
            else if (comment.size() == 64)
                received += 32; // a block
            else if (comment.size() == 3 && comment.startsWith(QLatin1String("C1")))
                received += 4; // model code
            else
                received += comment.size() + 1; // version line and CR
        }
    }
};
