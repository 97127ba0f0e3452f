#include "devices/ble/protocol/packetgapcounter.h"

#include <algorithm>
#include <cmath>

PacketGapCounter::PacketGapCounter(int counterBits) : m_range(quint32(1) << qBound(1, counterBits, 31)) {}

void PacketGapCounter::reset()
{
    m_started = false;
}

qint64 PacketGapCounter::add(quint32 counter, qint64 nowMs)
{
    counter %= m_range;
    if (!m_started) {
        m_started = true;
        m_last = counter;
        m_lastMs = nowMs;
        return 0;
    }
    const quint32 step = (counter + m_range - m_last) % m_range; // 1 for the next packet
    if (step == 1) {
        m_last = counter;
        m_lastMs = nowMs;
        return 0;
    }
    const qint64 skipped = qint64((step + m_range - 1) % m_range); // packets between, modulo range
    // Packets the stream would have sent in between, had it kept its rate.
    double expected = 0.0;
    if (m_packetsPerSecond > 0.0 && nowMs > m_lastMs)
        expected = std::max(0.0, double(nowMs - m_lastMs) * m_packetsPerSecond / 1000.0 - 1.0);
    const bool backwards = step == 0 || step > m_range / 2;
    if (backwards && expected < double(skipped) / 2.0)
        return 0; // repeated or late: keep the reference
    const qint64 wraps = std::max<qint64>(0, std::llround((expected - double(skipped)) / double(m_range)));
    const qint64 missing = skipped + wraps * qint64(m_range);
    m_last = counter;
    m_lastMs = nowMs;
    m_total += missing;
    return missing;
}
