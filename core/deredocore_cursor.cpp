// Cursor reads of the engine: samples and spectrum frames after a reader's own position.
#include "core/deredocore.h"

#include <algorithm>
#include <limits>

namespace {
// The running index is the link tracker's sample count. A snapshot "at the end of time" skips
// the tracker's rate window, which the index does not need.
qint64 samplesReceived(const LinkStatisticsTracker& link)
{
    return link.snapshot(std::numeric_limits<qint64>::max()).samplesReceived;
}

// Cuts the held samples (the newest `total` - size ... `total` - 1) down to those from `since` on.
QVector<QVector<float>> samplesFrom(QVector<QVector<float>> held, qint64 total, qint64 since, qint64* next,
                                    qint64* first)
{
    const qint64 size = held.isEmpty() ? 0 : held.first().size();
    const qint64 oldest = total - size;
    const qint64 from = std::clamp(since, oldest, total);
    const int skip = int(from - oldest);
    if (skip > 0)
        for (QVector<float>& channel : held)
            channel.remove(0, std::min(skip, channel.size()));
    if (next)
        *next = total;
    if (first)
        *first = from;
    return held;
}
} // namespace

qint64 DeredoCore::sampleIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return samplesReceived(m_link);
}

QVector<QVector<float>> DeredoCore::getFilteredDataSince(qint64 since, qint64* next, qint64* first) const
{
    QVector<QVector<float>> held;
    qint64 total = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        held = m_data.filteredData();
        total = samplesReceived(m_link);
    }
    return samplesFrom(std::move(held), total, since, next, first);
}

QVector<QVector<float>> DeredoCore::getRawDataSince(qint64 since, qint64* next, qint64* first) const
{
    QVector<QVector<float>> held;
    qint64 total = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        held = m_data.rawData();
        total = samplesReceived(m_link);
    }
    return samplesFrom(std::move(held), total, since, next, first);
}

QVector<TimestampedData> DeredoCore::getSpectrumDataSince(qint64 sinceMs, qint64* nextMs) const
{
    // Picked under the lock, where the shallow copy of the engine's list also dies: the reader
    // keeps only the frames, which no one changes once they are made.
    QVector<TimestampedData> newer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QVector<TimestampedData> frames = m_spectrum.spectrumData();
        for (const TimestampedData& frame : frames)
            if (frame.time > sinceMs)
                newer.append(frame);
    }
    if (nextMs)
        *nextMs = newer.isEmpty() ? sinceMs : newer.last().time;
    return newer;
}
