#pragma once

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>

// Finds Bluetooth LE devices nearby; what the engine takes from QBluetoothDeviceDiscoveryAgent.
class BleDiscoveryAgent : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual QList<QBluetoothDeviceInfo> discoveredDevices() const = 0;
    virtual QString errorString() const = 0;

signals:
    void deviceDiscovered(const QBluetoothDeviceInfo& info);
    void finished();
    void canceled();
    // The search failed (no adapter, adapter off, no permission); finished does not follow.
    void error(const QString& message);
};
