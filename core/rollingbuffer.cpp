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
        m_data.resize(m_capacity);
        std::copy(samples + (count - m_capacity), samples + count, m_data.begin());
        m_start = 0;
        return;
    }
    if (m_data.capacity() < 2 * m_capacity + count)
        m_data.reserve(2 * m_capacity + count);
    const int old = m_data.size();
    m_data.resize(old + count);
    std::copy(samples, samples + count, m_data.begin() + old);
    const int excess = size() - m_capacity;
    if (excess > 0)
        m_start += excess;
    if (m_start >= m_capacity) {
        m_data.remove(0, m_start);
        m_start = 0;
    }
}

QVector<float> RollingBuffer::toVector() const
{
    // Always a copy of its own: mid() may hand out the buffer's own storage, shared, and the
    // engine then writes into it again as soon as the reader in another thread has dropped its
    // reference. Qt's check for that is a relaxed load, which orders nothing between the two.
    return QVector<float>(m_data.constBegin() + m_start, m_data.constEnd());
}

QVector<float> RollingBuffer::take()
{
    QVector<float> out = toVector();
    clear();
    return out;
}
