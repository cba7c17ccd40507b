// Spaces outgoing bytes the way a 9600-baud line with 8N1 framing delivers them, so the tool
// meets the device's real reply times. Pure arithmetic on a caller-supplied clock.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace sim {

class BytePacer final
{
public:
    // Ten bits (start, eight data, stop) at 9600 baud.
    static constexpr qint64 LineNsPerByte = 1'041'667;

    explicit BytePacer(qint64 nsPerByte = LineNsPerByte) : m_nsPerByte(nsPerByte) {}

    void enqueue(QByteArrayView bytes, qint64 nowNs);
    // Removes and returns the bytes whose last bit has left the line by nowNs.
    QByteArray takeDue(qint64 nowNs);
    // When the byte at the head of the queue is complete; nullopt while nothing waits.
    std::optional<qint64> nextDueNs() const;
    bool isEmpty() const { return m_queue.isEmpty(); }
    // Drops what has not been sent; the line counts as idle from then on.
    void clear();

private:
    qint64 m_nsPerByte;
    QByteArray m_queue;
    qint64 m_headDoneNs = 0; // completion time of m_queue[0]
    qint64 m_lineFreeNs = 0; // when the last byte taken from the queue was complete
};

} // namespace sim
