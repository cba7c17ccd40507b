// A device on a memory port that answers from a script: the replies of a device, of a wrong
// device or of line noise, recorded or made up, given one chunk at a time. The first chunk comes
// when the port is first waited on after it opened (a device switched on sends its model code),
// each later one when the program writes. The script is the chunks one after another, each as
// one length byte (0 to 255) and that many bytes; a last chunk cut short gives what there is.
#pragma once

#include "MemorySerial.h"

#include <QByteArray>
#include <QList>

#include <functional>

class ReplyScript
{
public:
    // What the device does once the script is used up.
    enum class End
    {
        HangUp,  // it goes away, as a device switched off
        Silence, // it stays and says nothing more
    };

    ReplyScript(comm::MemorySerialBackend &backend, comm::MemoryDevice &device, QByteArray script, End end);

    // Splits a script into its chunks, and the other way round.
    static QList<QByteArray> chunks(const QByteArray &script);
    static QByteArray join(const QList<QByteArray> &chunks);

    // Called once when the program has waited this long on the ports' clock since the device last
    // gave or took anything (the user who gives up and cancels: the wait for a model code that
    // never comes right has no limit of its own).
    qint64 giveUpAfterMs = 6000;
    std::function<void()> onGiveUp;

    bool usedUp() const { return m_next >= m_chunks.size(); }
    // Each message the program wrote, in order.
    const QList<QByteArray> &received() const { return m_received; }

private:
    void deliverNext(comm::MemoryDevice &device);

    comm::MemorySerialBackend &m_backend;
    QList<QByteArray> m_chunks;
    qsizetype m_next = 0;
    QList<QByteArray> m_received;
    End m_end;
    int m_seenOpens = 0;
    qint64 m_lastActivityMs = 0;
    bool m_gaveUp = false;
};
