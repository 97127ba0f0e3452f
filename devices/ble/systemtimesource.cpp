#include "devices/ble/systemtimesource.h"

#include "devices/ble/bletimer.h"
#include "infra/ntimer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace {
class SystemTimer : public BleTimer
{
public:
    SystemTimer(const QString& name, QObject* parent) : BleTimer(parent), m_timer(new NTimer(this))
    {
        m_timer->setObjectName(name);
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
    m_loop = &loop;
    QTimer::singleShot(qMax(0, maxMs), &loop, &QEventLoop::quit);
    loop.exec();
}

void SystemTimeSource::stopWaiting()
{
    if (m_loop)
        m_loop->quit();
}

SystemTimeSource* SystemTimeSource::instance()
{
    static SystemTimeSource* source = new SystemTimeSource;
    return source;
}
