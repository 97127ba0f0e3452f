#pragma once

#include <QtGlobal>

// Counts the notification packets that never arrived, from the wrapping packet counter each
// packet carries and the time it was received.
//
// The counter alone tells a gap only modulo its range (256 for an 8-bit counter): a run of 300
// missing packets looks like 44. The time since the previous packet, at the stream's packet rate,
// tells how many times the counter wrapped during the gap, so the count is the counter's gap
// plus the whole number of wraps that best fits the elapsed time. A counter that did not jump
// (the next value) is never turned into a loss by time alone: a late delivery of packets that
// all arrived proves nothing was lost.
//
// A counter that steps back a little (a repeated or reordered packet) is not a gap of almost a
// whole counter range unless that much time passed: such a packet counts as nothing missing and
// leaves the reference where it was.
class PacketGapCounter
{
public:
    explicit PacketGapCounter(int counterBits = 8);

    // Packets per second of the stream; 0 (unknown) disables the wrap estimate.
    void setPacketsPerSecond(double packetsPerSecond) { m_packetsPerSecond = packetsPerSecond; }
    double packetsPerSecond() const { return m_packetsPerSecond; }
    // Forgets the previous packet: the next one starts a new stream.
    void reset();

    // The number of packets missing just before this one (0 when none).
    qint64 add(quint32 counter, qint64 nowMs);
    qint64 totalMissing() const { return m_total; }

private:
    quint32 m_range;
    double m_packetsPerSecond = 0.0;
    bool m_started = false;
    quint32 m_last = 0;
    qint64 m_lastMs = 0;
    qint64 m_total = 0;
};
