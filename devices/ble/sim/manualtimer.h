#pragma once

#include "devices/ble/bletimer.h"

class ManualTimeSource;

// A timer of a ManualTimeSource: due times are on the manual clock.
class ManualTimer : public BleTimer
{
    Q_OBJECT
public:
    ManualTimer(ManualTimeSource* source, QObject* parent);

    void start(int intervalMs) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    int interval() const override { return m_interval; }

    qint64 due() const { return m_due; }
    // Called by the source when the timer's time has come.
    void fire();

private:
    ManualTimeSource* m_source;
    qint64 m_due = 0;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
};
