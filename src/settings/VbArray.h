// A fixed-size array addressed from 1, as the device record's arrays are.
#pragma once

#include <QtGlobal>
#include <array>

// Stores N items in a std::array and shifts each index down by one, so with N = 6 the valid
// indexes 1 to 6 reach slots 0 to 5.
template <typename T, int N>
class VbArray
{
public:
    static constexpr int size() { return N; }

    T &operator()(int index)
    {
        // Release builds normally drop this check, so callers must keep index within 1..N
        // themselves.
        Q_ASSERT(index >= 1 && index <= N);
        return m_items[static_cast<size_t>(index - 1)];
    }
    const T &operator()(int index) const
    {
        Q_ASSERT(index >= 1 && index <= N);
        return m_items[static_cast<size_t>(index - 1)];
    }

    void fill(const T &value) { m_items.fill(value); }
    bool operator==(const VbArray &) const = default;

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // The braces zero numbers and clear flags.
    std::array<T, N> m_items{};
};
