/*
 * Delays update() until a single-shot QTimer expires. start() restarts the deadline while fewer
 * than m_maxUpdates requests have arrived, and each time-out resets the count.
 */
#include "ui/trace/updatetimer.h"

#include <algorithm>

UpdateTimer::UpdateTimer(int timeoutMs, int maxUpdates, QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateTimer::timerTimeout);
    setTimeout(timeoutMs);
    setMaxUpdates(maxUpdates);
}

void UpdateTimer::setTimeout(int ms)
{
    // Clamped to 0–255 so it fits the quint8 field.
    m_timeoutMs = quint8(std::clamp(ms, 0, 255));
    m_timer.setInterval(m_timeoutMs);
}

void UpdateTimer::setMaxUpdates(int n)
{
    m_maxUpdates = quint8(std::clamp(n, 1, 255));
}

void UpdateTimer::start()
{
    if (m_count < 255)
        ++m_count;
    // If the timer is not running (after cancel, for example), it restarts even past the limit.
    if (m_count >= m_maxUpdates && m_timer.isActive())
        return; // keep the running deadline
    restartTimer();
}

void UpdateTimer::restartTimer()
{
    m_timer.stop();
    m_timer.start(m_timeoutMs);
}

void UpdateTimer::cancel()
{
    m_timer.stop();
}

void UpdateTimer::timerTimeout()
{
    m_timer.stop();
    m_count = 0;
    emit update();
}
