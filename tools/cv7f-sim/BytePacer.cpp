#include "BytePacer.h"

#include <algorithm>

namespace sim {

void BytePacer::enqueue(QByteArrayView bytes, qint64 nowNs)
{
    if (bytes.isEmpty())
        return;
    // A byte queued behind an idle line starts now; behind a busy one, when the line frees.
    if (m_queue.isEmpty())
        m_headDoneNs = std::max(nowNs, m_lineFreeNs) + m_nsPerByte;
    m_queue.append(bytes.data(), bytes.size());
}

QByteArray BytePacer::takeDue(qint64 nowNs)
{
    if (m_queue.isEmpty() || nowNs < m_headDoneNs)
        return {};
    const qint64 due = std::min<qint64>(m_queue.size(), (nowNs - m_headDoneNs) / m_nsPerByte + 1);
    QByteArray out = m_queue.left(due);
    m_queue.remove(0, due);
    m_lineFreeNs = m_headDoneNs + (due - 1) * m_nsPerByte;
    m_headDoneNs += due * m_nsPerByte;
    return out;
}

std::optional<qint64> BytePacer::nextDueNs() const
{
    if (m_queue.isEmpty())
        return std::nullopt;
    return m_headDoneNs;
}

void BytePacer::clear()
{
    m_queue.clear();
    m_lineFreeNs = 0;
}

} // namespace sim
