#include "core/rollingbuffer.h"

#include <algorithm>
#include <cstring>

namespace {
// A block is a few samples per channel: copied in place, a call to memcpy would cost more than
// the copy itself.
inline void copySamples(float* dst, const float* src, int count)
{
    if (count > 16) {
        std::memcpy(dst, src, sizeof(float) * size_t(count));
        return;
    }
    int i = 0;
    for (; i + 4 <= count; i += 4)
        std::memcpy(dst + i, src + i, 4 * sizeof(float));
    for (; i < count; ++i)
        dst[i] = src[i];
}
} // namespace

void RollingBuffer::setCapacity(int capacity)
{
    m_capacity = std::max(0, capacity);
    clear();
}

void RollingBuffer::clear()
{
    m_start = 0;
    m_end = 0;
}

void RollingBuffer::append(const float* samples, int count)
{
    if (count <= 0 || m_capacity <= 0)
        return;
    if (count >= m_capacity) {
        // Only the newest `capacity` samples of this block survive.
        if (m_data.size() < size_t(m_capacity))
            m_data.resize(size_t(m_capacity));
        std::memcpy(m_data.data(), samples + (count - m_capacity), sizeof(float) * size_t(m_capacity));
        m_start = 0;
        m_end = m_capacity;
        return;
    }
    if (size_t(m_end) + size_t(count) > m_data.size()) {
        // No room behind the live samples: move them to the front (at most once per capacity's
        // worth of samples), and make the storage large enough for that to hold from now on.
        const int live = size();
        if (m_start > 0 && live > 0)
            std::memmove(m_data.data(), m_data.data() + m_start, sizeof(float) * size_t(live));
        m_start = 0;
        m_end = live;
        const size_t room = 2 * size_t(m_capacity) + size_t(count);
        if (m_data.size() < room)
            m_data.resize(room);
    }
    copySamples(m_data.data() + m_end, samples, count);
    m_end += count;
    if (size() > m_capacity)
        m_start = m_end - m_capacity;
}

QVector<float> RollingBuffer::toVector() const
{
    // Always a copy of its own, never storage the engine writes into again: a reader in another
    // thread keeps it.
    return QVector<float>(m_data.cbegin() + m_start, m_data.cbegin() + m_end);
}

QVector<float> RollingBuffer::take()
{
    QVector<float> out = toVector();
    clear();
    return out;
}
