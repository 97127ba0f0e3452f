#pragma once

#include <QMetaType>
#include <QtGlobal>

// How well the running device's stream arrives. The engine keeps one per device start; other
// threads read a copy (DeredoCore::linkStatistics()).
struct LinkStatistics
{
    qint64 blocksReceived = 0;    // blocks delivered by the device (a notification or a timer tick)
    qint64 samplesReceived = 0;   // samples per channel
    qint64 packetsLost = 0;       // as the device's packet counter reports them
    int lostRuns = 0;             // separate gaps
    qint64 nonFiniteSamples = 0;  // NaN or infinite device samples replaced (held) in the data path
    qint64 malformedBlocks = 0;   // blocks dropped because their channels did not match the device
    float measuredRate = 0.0f;    // samples per second per channel over the last seconds
    qint64 msSinceLastBlock = -1; // -1 before the first block
};

Q_DECLARE_METATYPE(LinkStatistics)

// Keeps LinkStatistics up to date from the engine's thread. Not locked: the engine holds its
// mutex around every call.
class LinkStatisticsTracker
{
public:
    void reset(qint64 nowMs);
    void addBlock(int samples, qint64 nowMs);
    void addNonFinite(int count) { m_stats.nonFiniteSamples += count; }
    void addMalformed() { ++m_stats.malformedBlocks; }
    void addLostRun(int packets);
    // A copy with the rate and the time since the last block as of nowMs.
    LinkStatistics snapshot(qint64 nowMs) const;

    static constexpr int kRateWindowMs = 3000;

private:
    struct Arrival
    {
        qint64 time;
        int samples;
    };
    LinkStatistics m_stats;
    qint64 m_lastBlock = -1;
    qint64 m_start = 0;
    // Ring of recent arrivals for the rate; fixed size so that counting allocates nothing.
    static constexpr int kRing = 2048;
    Arrival m_ring[kRing] = {};
    int m_head = 0;
    int m_count = 0;
};
