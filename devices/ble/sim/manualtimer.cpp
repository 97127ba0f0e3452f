/*
 * Timer on the manual clock: start sets a due time, and the source later calls fire, which emits
 * timeout and then either stops the timer or reschedules it.
 */
#include "devices/ble/sim/manualtimer.h"

#include "devices/ble/sim/manualtimesource.h"

ManualTimer::ManualTimer(ManualTimeSource* source, QObject* parent) : BleTimer(parent), m_source(source) {}

void ManualTimer::start(int intervalMs)
{
    m_interval = qMax(0, intervalMs);
    // Due at least 1 ms ahead, so a zero interval never fires again at the same instant.
    m_due = m_source->now() + qMax(1, m_interval);
    m_active = true;
}

void ManualTimer::fire()
{
    if (m_singleShot)
        m_active = false;
    else
        m_due += qMax(1, m_interval);
    emit timeout();
}
