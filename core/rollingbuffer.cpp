#include "core/rollingbuffer.h"

#include <algorithm>

void RollingBuffer::setCapacity(int capacity)
{
    m_capacity = std::max(0, capacity);
    clear();
}

void RollingBuffer::clear()
{
    m_data.clear();
    m_start = 0;
}

void RollingBuffer::append(const float* samples, int count)
{
    if (count <= 0 || m_capacity <= 0)
        return;
    if (count >= m_capacity) {
        // Only the newest `capacity` samples of this block survive.
        m_data.assign(samples + (count - m_capacity), samples + count);
        m_start = 0;
        return;
    }
    const size_t room = 2 * size_t(m_capacity) + size_t(count);
    if (m_data.capacity() < room)
        m_data.reserve(room);
    m_data.insert(m_data.end(), samples, samples + count);
    const int excess = size() - m_capacity;
    if (excess > 0)
        m_start += excess;
    if (m_start >= m_capacity) {
        m_data.erase(m_data.begin(), m_data.begin() + m_start);
        m_start = 0;
    }
}

QVector<float> RollingBuffer::toVector() const
{
    // Always a copy of its own, never storage the engine writes into again: a reader in another
    // thread keeps it.
    return QVector<float>(m_data.cbegin() + m_start, m_data.cend());
}

QVector<float> RollingBuffer::take()
{
    QVector<float> out = toVector();
    clear();
    return out;
}
