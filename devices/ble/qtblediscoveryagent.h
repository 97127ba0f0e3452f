/*
 * Declares the Qt-backed discovery agent behind the BleDiscoveryAgent interface.
 */
#pragma once

#include "devices/ble/blediscoveryagent.h"

// The forward declaration keeps the Qt discovery header out of files that include this one.
class QBluetoothDeviceDiscoveryAgent;

// BleDiscoveryAgent over QBluetoothDeviceDiscoveryAgent, searching for LE devices only.
class QtBleDiscoveryAgent : public BleDiscoveryAgent
{
    Q_OBJECT
public:
    explicit QtBleDiscoveryAgent(QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override;
    QList<QBluetoothDeviceInfo> discoveredDevices() const override;
    QString errorString() const override;

private:
    QBluetoothDeviceDiscoveryAgent* m_agent;
};
