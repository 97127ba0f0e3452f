#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// Per-device sample-rate meter: remembers how many samples arrived when, over a sliding window,
// and the running total. The clock can be replaced so that rates are testable without waiting.
class DataCounter : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    struct Entry
    {
        qint64 timestamp = 0;
        int samples = 0;
    };

    explicit DataCounter(QObject* parent = nullptr);

    // Counts a block of n samples (per channel) arriving now.
    void addSamples(int n);
    // Samples per second over the window; 0 when nothing lies in the window or the span is empty.
    float dataRate() const;
    // Total to 0, entries cleared, last time to now; a window of at least 1 ms replaces the old one.
    void reset(int windowMs = 0);

    qint64 totalSamples() const { return m_total; }
    qint64 lastTime() const { return m_lastTime; }
    int windowMs() const { return m_windowMs; }
    const QVector<Entry>& entries() const { return m_entries; }

    int lostPackets() const { return m_lostPackets; }
    void setLostPackets(int lost) { m_lostPackets = lost; }
    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }

    void setClock(Clock clock);
    qint64 now() const;

private:
    QString m_label;
    int m_lostPackets = -1; // -1 until a device reports it
    int m_windowMs = 3000;
    QVector<Entry> m_entries;
    qint64 m_lastTime = 0;
    qint64 m_total = 0;
    Clock m_clock;
};
