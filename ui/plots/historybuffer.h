#pragma once

#include <cstddef>
#include <vector>

// The last `capacity` values of a series, oldest first by index; allocated once, so appending on
// the data path costs no allocation.
class HistoryBuffer
{
public:
    explicit HistoryBuffer(int capacity = 600) : m_values(std::size_t(capacity > 0 ? capacity : 1)) {}

    void append(double value)
    {
        m_values[m_next] = value;
        m_next = (m_next + 1) % m_values.size();
        if (m_size < m_values.size())
            ++m_size;
    }
    void clear()
    {
        m_size = 0;
        m_next = 0;
    }
    int size() const { return int(m_size); }
    int capacity() const { return int(m_values.size()); }
    // i = 0 is the oldest value kept.
    double at(int i) const
    {
        return m_values[(m_next + m_values.size() - m_size + std::size_t(i)) % m_values.size()];
    }
    double last() const { return m_size ? at(int(m_size) - 1) : 0.0; }

private:
    std::vector<double> m_values;
    std::size_t m_next = 0;
    std::size_t m_size = 0;
};
