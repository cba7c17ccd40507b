// The program's list of texts with attached values, optionally kept sorted for binary search.
// Errors are raised as VbError with the number 0x80040001, the source and a short description.
#pragma once

#include "VbError.h"

#include <QList>
#include <QString>
#include <QVariant>

struct StringItem
{
    QString text;
    QVariant value; // a text or a number; Add and Insert attach the number 1
};

class CStringList
{
public:
    enum DuplicatesMode : qint32 { dupAccept = 0, dupIgnore = 1, dupError = 2 };

    CStringList() = default;

    qint32 Add(const QString &text);
    qint32 AddObject(const QString &text, const QVariant &value);
    void Insert(qint32 index, const QString &text);
    void InsertObject(qint32 index, const QString &text, const QVariant &value);
    void Delete(qint32 index);
    void Clear();
    void Exchange(qint32 index1, qint32 index2);
    bool Find(const QString &text, qint32 &index) const;
    qint32 IndexOf(const QString &text) const;

    QString Strings(qint32 index) const;
    void SetStrings(qint32 index, const QString &text);
    QVariant GetObject(qint32 index) const;
    void PutObject(qint32 index, const QVariant &value);

    qint32 Count() const { return m_count; }
    qint32 Capacity() const { return m_capacity; }
    // A capacity below Count would lose entries: such a request is left undone.
    void SetCapacity(qint32 capacity);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    qint32 Duplicates() const { return m_duplicates; }
    void SetDuplicates(qint32 mode) { m_duplicates = mode; }
    // A sorted list is sorted again under the rule, even when it did not change.
    void SetCaseSensitive(bool caseSensitive);
    // The read accessor of the case setting carries this name.
    bool CaseSecsitive() const { return m_caseSensitive; }

    qint32 CompareStrings(const QString &a, const QString &b) const;

    // Convenience for C++ callers.
    QStringList texts() const;

private:
    void grow();
    void insertItem(qint32 index, const QString &text, const QVariant &value);
    void quickSort(qint32 l, qint32 r);
    [[noreturn]] static void raise(const char *source, const char *description);

    QList<StringItem> m_items; // m_items.size() == m_capacity; the first m_count are in use
    qint32 m_count = 0;
    qint32 m_capacity = 0;
    bool m_sorted = false;
    qint32 m_duplicates = dupAccept;
    bool m_caseSensitive = false;
};

// True when the text is one of the ten half-width digits.
bool IsDigitChar(const QString &ch);
