/*
 * Adapts QLowEnergyService to the BleService interface. The wrapper takes ownership of the Qt
 * service, and its signals re-emit reads, writes and notifications with Qt characteristics
 * converted into BleCharacteristic values. Writes and reads look up the Qt characteristic by UUID
 * on every call. A UUID the service does not know makes the call do nothing.
 */
#include "devices/ble/qtbleservice.h"

#include <QLowEnergyService>

QtBleService::QtBleService(QLowEnergyService* service, QObject* parent)
    : BleService(parent), m_service(service)
{
    // Reparenting ties the Qt service's lifetime to this wrapper.
    m_service->setParent(this);
    connect(m_service, &QLowEnergyService::stateChanged, this, &BleService::stateChanged);
    connect(m_service, &QLowEnergyService::characteristicChanged, this,
            [this](const QLowEnergyCharacteristic& c, const QByteArray& v) {
                // Each notification builds a fresh BleCharacteristic holding the UUID and the
                // descriptor UUIDs.
                emit characteristicChanged(convert(c), v);
            });
    connect(m_service, &QLowEnergyService::characteristicWritten, this,
            [this](const QLowEnergyCharacteristic& c, const QByteArray& v) {
                emit characteristicWritten(convert(c), v);
            });
    connect(m_service, &QLowEnergyService::characteristicRead, this,
            [this](const QLowEnergyCharacteristic& c, const QByteArray& v) {
                emit characteristicRead(convert(c), v);
            });
    connect(m_service, &QLowEnergyService::descriptorWritten, this,
            [this](const QLowEnergyDescriptor& d, const QByteArray& v) {
                // Only the descriptor's own UUID is passed on, and the characteristic UUID is left
                // as a null QBluetoothUuid.
                emit descriptorWritten(BleDescriptor(d.uuid(), QBluetoothUuid()), v);
            });
    connect(m_service, QOverload<QLowEnergyService::ServiceError>::of(&QLowEnergyService::error), this,
            &BleService::error);
}

BleCharacteristic QtBleService::convert(const QLowEnergyCharacteristic& characteristic)
{
    // An invalid characteristic maps to a default BleCharacteristic.
    if (!characteristic.isValid())
        return {};
    QList<QBluetoothUuid> descriptors;
    for (const QLowEnergyDescriptor& d : characteristic.descriptors())
        descriptors << d.uuid();
    return BleCharacteristic(characteristic.uuid(), descriptors);
}

QBluetoothUuid QtBleService::serviceUuid() const
{
    return m_service->serviceUuid();
}

QLowEnergyService::ServiceState QtBleService::state() const
{
    return m_service->state();
}

void QtBleService::discoverDetails()
{
    m_service->discoverDetails();
}

BleCharacteristic QtBleService::characteristic(const QBluetoothUuid& uuid) const
{
    return convert(m_service->characteristic(uuid));
}

void QtBleService::writeCharacteristic(const BleCharacteristic& characteristic, const QByteArray& value,
                                       bool withResponse)
{
    // Only the UUID of the given characteristic is used for the lookup.
    const QLowEnergyCharacteristic c = m_service->characteristic(characteristic.uuid());
    if (!c.isValid())
        return;
    m_service->writeCharacteristic(c, value,
                                   withResponse ? QLowEnergyService::WriteWithResponse
                                                : QLowEnergyService::WriteWithoutResponse);
}

void QtBleService::writeDescriptor(const BleDescriptor& descriptor, const QByteArray& value)
{
    // The descriptor is found through its characteristic's UUID, and either one being unknown
    // makes the write do nothing.
    const QLowEnergyDescriptor d =
        m_service->characteristic(descriptor.characteristicUuid()).descriptor(descriptor.uuid());
    if (d.isValid())
        m_service->writeDescriptor(d, value);
}

void QtBleService::readCharacteristic(const BleCharacteristic& characteristic)
{
    const QLowEnergyCharacteristic c = m_service->characteristic(characteristic.uuid());
    // An unknown UUID issues no read, so no characteristicRead signal follows.
    if (c.isValid())
        m_service->readCharacteristic(c);
}
