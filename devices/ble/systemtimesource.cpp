/*
 * Provides the real-time clock and timers that the Bluetooth code runs on. now() reads the wall
 * clock, and timers wrap NTimer. waitFor() runs a local event loop that stopWaiting() can end
 * early, but only from the thread that is waiting.
 */
#include "devices/ble/systemtimesource.h"

#include "devices/ble/bletimer.h"
#include "infra/ntimer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {
// thread_local, so each thread sees only its own wait loop. The QPointer turns null when that loop
// goes out of scope at the end of waitFor().
thread_local QPointer<QEventLoop> t_waitLoop;

class SystemTimer : public BleTimer
{
public:
    SystemTimer(const QString& name, QObject* parent) : BleTimer(parent), m_timer(new NTimer(this))
    {
        m_timer->setObjectName(name);
        // NTimer's timeout is forwarded as the BleTimer signal.
        connect(m_timer, &QTimer::timeout, this, &BleTimer::timeout);
    }
    void start(int intervalMs) override { m_timer->start(intervalMs); }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }
    void setSingleShot(bool singleShot) override { m_timer->setSingleShot(singleShot); }
    int interval() const override { return m_timer->interval(); }

private:
    NTimer* m_timer;
};
} // namespace

qint64 SystemTimeSource::now() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

BleTimer* SystemTimeSource::createTimer(const QString& name, QObject* parent)
{
    return new SystemTimer(name, parent);
}

void SystemTimeSource::waitFor(int maxMs)
{
    QEventLoop loop;
    t_waitLoop = &loop;
    // Negative waits are clamped to 0. The loop runs until this single-shot fires or stopWaiting()
    // quits it.
    QTimer::singleShot(qMax(0, maxMs), &loop, &QEventLoop::quit);
    loop.exec();
}

void SystemTimeSource::stopWaiting()
{
    // Does nothing when this thread is not inside waitFor().
    if (t_waitLoop)
        t_waitLoop->quit();
}

SystemTimeSource* SystemTimeSource::instance()
{
    // Created once on first use, with thread-safe initialisation of the local static, and never
    // deleted.
    static SystemTimeSource* source = new SystemTimeSource;
    return source;
}
