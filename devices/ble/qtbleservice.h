/*
 * Declares the BleService implementation for the real Qt Bluetooth stack. It wraps one
 * QLowEnergyService, which this object holds for its whole lifetime.
 */
#pragma once

#include "devices/ble/bleservice.h"

class QLowEnergyService;

// BleService over a QLowEnergyService (BlueZ over D-Bus on Linux).
class QtBleService : public BleService
{
    Q_OBJECT
public:
    // Takes ownership of service.
    QtBleService(QLowEnergyService* service, QObject* parent);

    QBluetoothUuid serviceUuid() const override;
    QLowEnergyService::ServiceState state() const override;
    void discoverDetails() override;
    BleCharacteristic characteristic(const QBluetoothUuid& uuid) const override;
    void writeCharacteristic(const BleCharacteristic& characteristic, const QByteArray& value,
                             bool withResponse) override;
    void writeDescriptor(const BleDescriptor& descriptor, const QByteArray& value) override;
    void readCharacteristic(const BleCharacteristic& characteristic) override;

    // Static, so it needs no service instance. It maps a Qt characteristic to the
    // BleCharacteristic value type that the BleService interface passes around.
    static BleCharacteristic convert(const QLowEnergyCharacteristic& characteristic);

private:
    // Owned by this object, because the constructor takes ownership of the service.
    QLowEnergyService* m_service;
};
