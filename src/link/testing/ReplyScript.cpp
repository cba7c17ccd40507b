/*
 * Plays a scripted device through the two callbacks of a memory port. A write, or the first idle
 * wait after an open, hands over the next chunk, while idle waits also measure the silence on the
 * ports' clock. Both callbacks capture this object, so it must live as long as the device may call
 * them.
 */
#include "ReplyScript.h"

ReplyScript::ReplyScript(comm::MemorySerialBackend &backend, comm::MemoryDevice &device, QByteArray script,
                         End end)
    : m_backend(backend), m_chunks(chunks(script)), m_end(end)
{
    device.onWrite = [this](comm::MemoryDevice &d, const QByteArray &message) {
        m_received.append(message);
        m_lastActivityMs = m_backend.clockMs();
        deliverNext(d);
    };
    device.onIdle = [this](comm::MemoryDevice &d) {
        // Comparing open counts gives one chunk per open; a reopened port continues the script.
        if (d.isOpen() && d.opens() != m_seenOpens) {
            m_seenOpens = d.opens();
            deliverNext(d);
        }
        if (!m_gaveUp && m_backend.clockMs() - m_lastActivityMs >= giveUpAfterMs) {
            m_gaveUp = true;
            if (onGiveUp)
                onGiveUp();
        }
    };
}

QList<QByteArray> ReplyScript::chunks(const QByteArray &script)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at < script.size();) {
        const auto length = static_cast<quint8>(script[at]);
        // Bytes 02 41 42 05 43 give "AB", then "C": mid stops at the end and the position passes
        // it.
        out.append(script.mid(at + 1, length));
        at += 1 + length;
    }
    return out;
}

QByteArray ReplyScript::join(const QList<QByteArray> &chunks)
{
    QByteArray out;
    for (const QByteArray &chunk : chunks) {
        const qsizetype length = qMin<qsizetype>(chunk.size(), 255);
        out.append(static_cast<char>(length));
        out.append(chunk.left(length));
    }
    return out;
}

void ReplyScript::deliverNext(comm::MemoryDevice &device)
{
    m_lastActivityMs = m_backend.clockMs();
    if (usedUp()) {
        if (m_end == End::HangUp)
            device.hangUp();
        return;
    }
    device.deliver(m_chunks[m_next++]);
    if (usedUp()) {
        // What was delivered can still be read after the hang-up.
        if (m_end == End::HangUp)
            device.hangUp();
    }
}
