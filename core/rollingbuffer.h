#pragma once

#include <QVector>

#include <vector>

// The last `capacity` samples of one channel. Appending is amortised O(1): the front is dropped
// by moving a start index and the storage is compacted only once the dead part is larger than the
// live one, so a 1000 Hz channel with 10 s of history does not memmove 40 kB on every block. The
// storage is reserved once for both parts and a block is copied straight to its end (no zero
// fill before the copy, as a resize would do).
class RollingBuffer
{
public:
    void setCapacity(int capacity);
    int capacity() const { return m_capacity; }
    void clear();
    void append(const float* samples, int count);
    int size() const { return static_cast<int>(m_data.size()) - m_start; }
    bool isEmpty() const { return size() == 0; }
    // A copy of the live samples, oldest first, sharing no storage with the buffer (readers take
    // it to other threads).
    QVector<float> toVector() const;
    // The live samples, after which the buffer is empty.
    QVector<float> take();

private:
    std::vector<float> m_data;
    int m_start = 0;
    int m_capacity = 0;
};
