#pragma once

#include "devices/ble/bletimesource.h"

// The wall clock and NTimer; what the application runs on. One instance serves the devices of
// every engine thread: the wait of a confirmed stop belongs to the thread that waits.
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
};
