#include "CStringList.h"

#include <utility>

namespace {

// (l + h) / 2 rounded to the nearest integer with halves going to the even neighbour. The search
// and the sort depend on this exact midpoint: it decides which of several equal entries a search
// lands on and the order in which equal entries come out of a sort.
qint32 midpoint(qint32 l, qint32 h)
{
    const qint64 sum = static_cast<qint64>(l) + h;
    qint64 half = sum / 2;
    if (sum % 2 != 0) {
        if (sum < 0)
            --half; // floor for negative sums
        if (half % 2 != 0)
            ++half;
    }
    return static_cast<qint32>(half);
}

// A quarter of a positive count, rounded to the nearest integer with halves to the even neighbour.
qint32 quarterRounded(qint32 n)
{
    qint32 q = n / 4;
    const qint32 rest = n % 4;
    if (rest > 2 || (rest == 2 && q % 2 != 0))
        ++q;
    return q;
}

} // namespace

void CStringList::raise(const char *source, const char *description)
{
    throw VbError(vberr::StringList, QString::fromLatin1(source), QString::fromLatin1(description));
}

qint32 CStringList::Add(const QString &text)
{
    return AddObject(text, QVariant(1));
}

qint32 CStringList::AddObject(const QString &text, const QVariant &value)
{
    qint32 index = m_count;
    if (m_sorted) {
        if (Find(text, index)) {
            if (m_duplicates == dupIgnore)
                return index;
            if (m_duplicates == dupError)
                raise("CStringList.AddObject", "duplicates error");
        }
    }
    insertItem(index, text, value);
    return index;
}

void CStringList::Insert(qint32 index, const QString &text)
{
    InsertObject(index, text, QVariant(1));
}

void CStringList::InsertObject(qint32 index, const QString &text, const QVariant &value)
{
    if (m_sorted)
        raise("CStringList.InsertObject", "Can't Insert Object In Sorted List");
    if (index < 0 || index > m_count)
        raise("CStringList.InsertObject", "Index Error");
    insertItem(index, text, value);
}

void CStringList::insertItem(qint32 index, const QString &text, const QVariant &value)
{
    if (m_count == m_capacity)
        grow();
    for (qint32 i = m_count; i > index; --i)
        m_items[i] = std::move(m_items[i - 1]);
    m_items[index] = StringItem{text, value};
    ++m_count;
}

void CStringList::grow()
{
    qint32 delta = 4;
    if (m_capacity > 64)
        delta = quarterRounded(m_capacity);
    else if (m_capacity > 8)
        delta = 16;
    SetCapacity(m_capacity + delta);
}

void CStringList::SetCapacity(qint32 capacity)
{
    // Shrinking below the entries in use would lose entries: such a request is left undone.
    if (capacity < m_count)
        return;
    m_items.resize(capacity);
    m_capacity = capacity;
}

void CStringList::Delete(qint32 index)
{
    if (index < 0 || index >= m_count)
        raise("CStringList.Delete", "Index Error");
    for (qint32 i = index; i < m_count - 1; ++i)
        m_items[i] = std::move(m_items[i + 1]);
    --m_count;
    m_items[m_count] = StringItem{};
}

void CStringList::Clear()
{
    if (m_count == 0)
        return;
    m_items.clear();
    m_count = 0;
    m_capacity = 0;
}

void CStringList::Exchange(qint32 index1, qint32 index2)
{
    if (index1 < 0 || index1 >= m_count)
        raise("CStringList.Exchange", "Index1 Error");
    if (index2 < 0 || index2 >= m_count)
        raise("CStringList.Exchange", "Index2 Error");
    std::swap(m_items[index1], m_items[index2]);
}

bool CStringList::Find(const QString &text, qint32 &index) const
{
    qint32 l = 0;
    qint32 h = m_count - 1;
    bool found = false;
    while (l <= h) {
        const qint32 i = midpoint(l, h);
        const qint32 c = CompareStrings(m_items[i].text, text);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                if (m_duplicates != dupAccept)
                    l = i;
            }
        }
    }
    index = l;
    return found;
}

qint32 CStringList::IndexOf(const QString &text) const
{
    if (m_sorted) {
        qint32 index = -1;
        return Find(text, index) ? index : -1;
    }
    for (qint32 i = 0; i < m_count; ++i) {
        if (CompareStrings(m_items[i].text, text) == 0)
            return i;
    }
    return -1;
}

QString CStringList::Strings(qint32 index) const
{
    if (index < 0 || index >= m_count)
        raise("CStringList.Get", "Index Error");
    return m_items[index].text;
}

void CStringList::SetStrings(qint32 index, const QString &text)
{
    if (m_sorted)
        raise("CStringList.Put", "Can't Put In Sorted List");
    if (index < 0 || index >= m_count)
        raise("CStringList.Put", "Index Error");
    m_items[index].text = text;
}

QVariant CStringList::GetObject(qint32 index) const
{
    if (index < 0 || index >= m_count)
        raise("CStringList.GetObject", "Index Error");
    return m_items[index].value;
}

void CStringList::PutObject(qint32 index, const QVariant &value)
{
    if (index < 0 || index >= m_count)
        raise("CStringList.PutObject", "Index Error");
    m_items[index].value = value;
}

void CStringList::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    if (sorted && m_count > 1)
        quickSort(0, m_count - 1);
    m_sorted = sorted;
}

// A sorted list is sorted again from scratch even when the rule did not change.
void CStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive != m_caseSensitive)
        m_caseSensitive = caseSensitive;
    if (m_sorted && m_count > 1)
        quickSort(0, m_count - 1);
}

qint32 CStringList::CompareStrings(const QString &a, const QString &b) const
{
    const int c = QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The pivot is followed by its index, so the order of equal texts after a sort is the one this
// exact sequence of swaps gives; lists loaded from files rely on it being the same every time.
void CStringList::quickSort(qint32 l, qint32 r)
{
    qint32 i = 0;
    do {
        i = l;
        qint32 j = r;
        qint32 p = midpoint(l, r);
        do {
            while (CompareStrings(m_items[i].text, m_items[p].text) < 0)
                ++i;
            while (CompareStrings(m_items[j].text, m_items[p].text) > 0)
                --j;
            if (i <= j) {
                std::swap(m_items[i], m_items[j]);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            quickSort(l, j);
        l = i;
    } while (i < r);
}

QStringList CStringList::texts() const
{
    QStringList out;
    out.reserve(m_count);
    for (qint32 i = 0; i < m_count; ++i)
        out.append(m_items[i].text);
    return out;
}

bool IsDigitChar(const QString &ch)
{
    return ch.size() == 1 && ch.at(0) >= QLatin1Char('0') && ch.at(0) <= QLatin1Char('9');
}
