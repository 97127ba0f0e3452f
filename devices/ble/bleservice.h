#pragma once

#include "devices/ble/blecharacteristic.h"

#include <QByteArray>
#include <QLowEnergyService>
#include <QObject>

// One GATT service of a connected peripheral, in the central role. The same calls and signals as
// QLowEnergyService, over our own characteristic and descriptor values so that a simulated
// peripheral can stand behind it.
class BleService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QBluetoothUuid serviceUuid() const = 0;
    virtual QLowEnergyService::ServiceState state() const = 0;
    virtual void discoverDetails() = 0;
    virtual BleCharacteristic characteristic(const QBluetoothUuid& uuid) const = 0;
    virtual void writeCharacteristic(const BleCharacteristic& characteristic, const QByteArray& value,
                                     bool withResponse = true) = 0;
    virtual void writeDescriptor(const BleDescriptor& descriptor, const QByteArray& value) = 0;
    virtual void readCharacteristic(const BleCharacteristic& characteristic) = 0;

signals:
    void stateChanged(QLowEnergyService::ServiceState state);
    void characteristicChanged(const BleCharacteristic& characteristic, const QByteArray& value);
    void characteristicWritten(const BleCharacteristic& characteristic, const QByteArray& value);
    void characteristicRead(const BleCharacteristic& characteristic, const QByteArray& value);
    void descriptorWritten(const BleDescriptor& descriptor, const QByteArray& value);
    void error(QLowEnergyService::ServiceError error);
};
