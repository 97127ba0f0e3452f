#pragma once

#include "devices/ble/bletimesource.h"

#include <QPointer>

class QEventLoop;

// The wall clock and NTimer; what the application runs on.
class SystemTimeSource : public BleTimeSource
{
    Q_OBJECT
public:
    using BleTimeSource::BleTimeSource;

    qint64 now() const override;
    BleTimer* createTimer(const QString& name, QObject* parent) override;
    void waitFor(int maxMs) override;
    void stopWaiting() override;

    // One instance serves every device of the process.
    static SystemTimeSource* instance();

private:
    QPointer<QEventLoop> m_loop;
};
