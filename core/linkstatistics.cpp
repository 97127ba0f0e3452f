/*
 * Tracks link statistics for one device start. addBlock counts each block and stores its time and
 * size in a fixed ring of the latest 2048 arrivals, addLostRun counts gaps, and snapshot copies
 * the totals and derives the rate from recent ring entries. reset must run at each start so the
 * rate's span begins there.
 */
#include "core/linkstatistics.h"

void LinkStatisticsTracker::reset(qint64 nowMs)
{
    m_stats = LinkStatistics();
    m_lastBlock = -1;
    m_start = nowMs;
    m_head = 0;
    m_count = 0;
}

void LinkStatisticsTracker::addBlock(int samples, qint64 nowMs)
{
    ++m_stats.blocksReceived;
    m_stats.samplesReceived += samples;
    m_lastBlock = nowMs;
    m_ring[m_head] = Arrival{nowMs, samples};
    m_head = (m_head + 1) % kRing;
    if (m_count < kRing)
        ++m_count;
}

void LinkStatisticsTracker::addLostRun(int packets)
{
    if (packets <= 0)
        return;
    m_stats.packetsLost += packets;
    ++m_stats.lostRuns;
}

LinkStatistics LinkStatisticsTracker::snapshot(qint64 nowMs) const
{
    LinkStatistics s = m_stats;
    s.msSinceLastBlock = m_lastBlock < 0 ? -1 : nowMs - m_lastBlock;
    // Samples that arrived within the window, over the window (or the time since the start when
    // the stream is younger than the window).
    qint64 samples = 0;
    for (int i = 0; i < m_count; ++i) {
        const Arrival& a = m_ring[(m_head - 1 - i + kRing) % kRing];
        if (nowMs - a.time > kRateWindowMs)
            break;
        samples += a.samples;
    }
    const qint64 span = qMin<qint64>(kRateWindowMs, nowMs - m_start);
    // Example: 750 samples in the window, with the stream started 1500 ms ago, gives 750·1000/1500
    // = 500 per second.
    s.measuredRate = span > 0 ? float(double(samples) * 1000.0 / double(span)) : 0.0f;
    return s;
}
