/*
 * Meters sample arrival: addSamples appends a timestamped block and prunes blocks older than the
 * window, and dataRate sums the blocks still inside the window and divides by the time since the
 * oldest of them.
 */
#include "devices/datacounter.h"

#include <QDateTime>

DataCounter::DataCounter(QObject* parent) : QObject(parent) {}

void DataCounter::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 DataCounter::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void DataCounter::addSamples(int n)
{
    if (n < 1)
        return;
    const qint64 t = now();
    m_lastTime = t;
    m_total += n;
    int drop = 0;
    // Entries are appended in time order, so pruning can stop at the first one still inside the
    // window.
    while (drop < m_entries.size() && m_entries[drop].timestamp < t - m_windowMs)
        ++drop;
    if (drop > 0)
        m_entries.remove(0, drop);
    m_entries.append({m_lastTime > 0 ? m_lastTime : t, n});
}

float DataCounter::dataRate() const
{
    const qint64 t = now();
    const qint64 from = t - m_windowMs;
    qint64 sum = 0;
    qint64 first = -1;
    for (const Entry& e : m_entries) {
        if (e.timestamp < from)
            continue;
        if (first < 0)
            first = e.timestamp;
        sum += e.samples;
    }
    if (first < 0 || t - first <= 0)
        return 0.0f;
    // Example with a 3000 ms window: blocks of 10 at 1000 and 2000, read at 3000, give 20 * 1000 /
    // 2000 = 10 samples per second.
    return float(double(sum) * 1000.0 / double(t - first));
}

void DataCounter::reset(int windowMs)
{
    m_total = 0;
    m_entries.clear();
    m_lastTime = now();
    // The default of 0 keeps the previous window.
    if (windowMs >= 1)
        m_windowMs = windowMs;
}
