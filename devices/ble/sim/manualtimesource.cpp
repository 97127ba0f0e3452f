/*
 * Runs a simulated clock. Timers register with the source when they are created, and advance,
 * advanceTo and waitFor all go through runUntil. runUntil fires due timers one at a time in due
 * order, sets the clock to each timer's due time, and flushes posted events after every firing.
 */
#include "devices/ble/sim/manualtimesource.h"

#include "devices/ble/sim/manualtimer.h"

#include <QCoreApplication>

ManualTimeSource::ManualTimeSource(qint64 startMs, QObject* parent) : BleTimeSource(parent), m_now(startMs) {}

BleTimer* ManualTimeSource::createTimer(const QString& name, QObject* parent)
{
    auto* timer = new ManualTimer(this, parent);
    timer->setObjectName(name);
    m_timers.append(timer);
    return timer;
}

void ManualTimeSource::flush()
{
    // Replies of the simulated peripheral post further events; a few rounds deliver the chain.
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents();
}

void ManualTimeSource::advance(qint64 ms)
{
    runUntil(m_now + qMax<qint64>(0, ms), false);
}

void ManualTimeSource::advanceTo(qint64 timeMs)
{
    runUntil(qMax(m_now, timeMs), false);
}

// Flushes first, so that a stopWaiting triggered by events already queued returns without moving
// the clock at all.
void ManualTimeSource::waitFor(int maxMs)
{
    m_stopWaiting = false;
    flush();
    if (!m_stopWaiting)
        runUntil(m_now + qMax(0, maxMs), true);
}

void ManualTimeSource::runUntil(qint64 target, bool stopOnSignal)
{
    flush();
    for (;;) {
        // Once stopWaiting has been called, waitFor returns here, leaving the clock at the last
        // fired timer's time instead of the deadline.
        if (stopOnSignal && m_stopWaiting)
            return;
        // Removes entries for destroyed timers, since their QPointer entries turn null when the
        // timers are deleted.
        m_timers.removeAll(nullptr);
        ManualTimer* next = nullptr;
        for (const QPointer<ManualTimer>& t : qAsConst(m_timers))
            if (t && t->isActive() && t->due() <= target && (!next || t->due() < next->due()))
                next = t;
        if (!next)
            break;
        // qMax guarantees the clock never moves backwards, even if a timer's due time is already
        // behind now.
        m_now = qMax(m_now, next->due());
        next->fire();
        flush();
    }
    // Ends exactly on the target even when no timer was due at that instant.
    m_now = target;
    flush();
}
