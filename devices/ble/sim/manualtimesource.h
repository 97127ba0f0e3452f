#pragma once

#include "devices/ble/bletimesource.h"

#include <QList>
#include <QPointer>

class ManualTimer;

// A clock that moves only when told to: advance(ms) fires the due timers in time order, each at
// its own instant, and delivers the queued events after each, so that device timers, simulated
// peripherals and notifications interleave as they would in real time, without waiting. Blocking
// waits (the confirmed stop) move the clock forward themselves. For one thread only.
class ManualTimeSource : public BleTimeSource
{
    Q_OBJECT
public:
    explicit ManualTimeSource(qint64 startMs = 1'000'000, QObject* parent = nullptr);

    qint64 now() const override { return m_now; }
    BleTimer* createTimer(const QString& name, QObject* parent) override;
    void waitFor(int maxMs) override;
    void stopWaiting() override { m_stopWaiting = true; }

    // Moves the clock by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    void advanceTo(qint64 timeMs);
    // Delivers queued events without moving the clock.
    static void flush();

private:
    void runUntil(qint64 target, bool stopOnSignal);

    qint64 m_now;
    QList<QPointer<ManualTimer>> m_timers;
    bool m_stopWaiting = false;
};
