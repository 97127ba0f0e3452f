/*
 * Declares the discovery agent that reports simulated peripherals instead of scanning a radio.
 */
#pragma once

#include "devices/ble/blediscoveryagent.h"

#include <QPointer>

class SimBleTransport;

// Discovery over the simulated transport: reports every advertising peripheral, then finishes.
class SimBleDiscoveryAgent : public BleDiscoveryAgent
{
    Q_OBJECT
public:
    SimBleDiscoveryAgent(SimBleTransport* transport, QObject* parent);

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }
    QList<QBluetoothDeviceInfo> discoveredDevices() const override { return m_found; }
    QString errorString() const override { return m_error; }

private:
    // Guarded, so that once the transport is destroyed, start reports a missing adapter.
    QPointer<SimBleTransport> m_transport;
    QList<QBluetoothDeviceInfo> m_found;
    QString m_error;
    bool m_active = false;
    // Incremented by every start and stop; a queued report runs only while this still equals the
    // value its start set.
    int m_run = 0;
};
