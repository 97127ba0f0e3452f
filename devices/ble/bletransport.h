#pragma once

#include <QBluetoothDeviceInfo>
#include <QObject>

class BleController;
class BleDiscoveryAgent;
class BleTimeSource;

// Everything the Bluetooth devices and the engine need from a Bluetooth LE stack: the local
// adapter, device discovery, a central controller per remote device, and the clock the devices
// run their timers on. The application uses the Qt (BlueZ) transport; the simulated one serves
// machines without a radio and the tests.
class BleTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A controller for the device, owned by parent and living in the caller's thread.
    virtual BleController* createController(const QBluetoothDeviceInfo& info, QObject* parent) = 0;
    virtual BleDiscoveryAgent* createDiscoveryAgent(QObject* parent) = 0;
    // QBluetoothLocalDevice::isValid: is there an adapter at all.
    virtual bool isAdapterValid() const = 0;
    // Powers the adapter on when it is off; true when it is then usable.
    virtual bool powerOnAdapter() = 0;
    virtual BleTimeSource* timeSource() const = 0;
    virtual bool isSimulated() const = 0;
};
