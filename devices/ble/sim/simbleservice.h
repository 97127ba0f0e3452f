/*
 * Declares the central-side view of one service on a simulated peripheral, exposed through the
 * BleService interface. The service UUID and the discovery state are held here. Discovery,
 * characteristic lookup, reads, writes and descriptor writes are declared against the controller
 * and peripheral the service was built with.
 */
#pragma once

#include "devices/ble/bleservice.h"

#include <QPointer>

class SimBleController;
class SimPeripheral;

// One service of a SimPeripheral, in the central role.
class SimBleService : public BleService
{
    Q_OBJECT
public:
    SimBleService(SimBleController* controller, SimPeripheral* peripheral, const QBluetoothUuid& uuid,
                  QObject* parent);

    QBluetoothUuid serviceUuid() const override { return m_uuid; }
    QLowEnergyService::ServiceState state() const override { return m_state; }
    void discoverDetails() override;
    BleCharacteristic characteristic(const QBluetoothUuid& uuid) const override;
    void writeCharacteristic(const BleCharacteristic& characteristic, const QByteArray& value,
                             bool withResponse) override;
    void writeDescriptor(const BleDescriptor& descriptor, const QByteArray& value) override;
    void readCharacteristic(const BleCharacteristic& characteristic) override;

private:
    void onNotification(const QBluetoothUuid& characteristic, const QByteArray& value);

    // QPointer, so this reads as null once the controller object is destroyed instead of dangling.
    QPointer<SimBleController> m_controller;
    // Also a QPointer: it becomes null if the peripheral object is destroyed while this service
    // still exists.
    QPointer<SimPeripheral> m_peripheral;
    QBluetoothUuid m_uuid;
    // Starts at DiscoveryRequired; characteristic() and the other calls depend on
    // discoverDetails() moving it on.
    QLowEnergyService::ServiceState m_state = QLowEnergyService::DiscoveryRequired;
};
