#pragma once

#include "devices/ble/bletransport.h"

// The real Bluetooth LE stack: Qt Bluetooth (BlueZ over D-Bus on Linux), wall-clock timers.
class QtBleTransport : public BleTransport
{
    Q_OBJECT
public:
    explicit QtBleTransport(QObject* parent = nullptr);

    BleController* createController(const QBluetoothDeviceInfo& info, QObject* parent) override;
    BleDiscoveryAgent* createDiscoveryAgent(QObject* parent) override;
    bool isAdapterValid() const override;
    bool powerOnAdapter() override;
    BleTimeSource* timeSource() const override;
    bool isSimulated() const override { return false; }
};
