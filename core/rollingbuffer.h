#pragma once

#include <QVector>

#include <vector>

// The last `capacity` samples of one channel. Appending is amortised O(1): the front is dropped
// by moving a start index and the live samples are moved to the front of the storage only when a
// block no longer fits behind them; the storage holds twice the capacity, so a 1000 Hz channel with
// 10 s of history does not memmove 40 kB on every block. The storage is allocated at the first
// append after a new capacity (an unused grab buffer costs nothing) and a block is copied straight
// behind the live samples: no zero fill, and no library call for the few samples of a block.
class RollingBuffer
{
public:
    void setCapacity(int capacity);
    int capacity() const { return m_capacity; }
    void clear();
    void append(const float* samples, int count);
    int size() const { return m_end - m_start; }
    bool isEmpty() const { return size() == 0; }
    // A copy of the live samples, oldest first, sharing no storage with the buffer (readers take
    // it to other threads).
    QVector<float> toVector() const;
    // The live samples, after which the buffer is empty.
    QVector<float> take();

private:
    std::vector<float> m_data; // storage; the live samples are [m_start, m_end)
    int m_start = 0;
    int m_end = 0;
    int m_capacity = 0;
};
