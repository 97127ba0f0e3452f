#include "devices/ble/sim/simbleservice.h"

#include "devices/ble/sim/simblecontroller.h"
#include "devices/ble/sim/simperipheral.h"

SimBleService::SimBleService(SimBleController* controller, SimPeripheral* peripheral,
                             const QBluetoothUuid& uuid, QObject* parent)
    : BleService(parent), m_controller(controller), m_peripheral(peripheral), m_uuid(uuid)
{
    connect(peripheral, &SimPeripheral::notification, this, &SimBleService::onNotification,
            Qt::QueuedConnection);
}

void SimBleService::discoverDetails()
{
    if (m_state != QLowEnergyService::DiscoveryRequired)
        return;
    m_state = QLowEnergyService::DiscoveringServices;
    emit stateChanged(m_state);
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_state = QLowEnergyService::ServiceDiscovered;
            emit stateChanged(m_state);
        },
        Qt::QueuedConnection);
}

BleCharacteristic SimBleService::characteristic(const QBluetoothUuid& uuid) const
{
    if (m_state != QLowEnergyService::ServiceDiscovered || !m_peripheral ||
        !m_peripheral->hasCharacteristic(m_uuid, uuid))
        return {};
    QList<QBluetoothUuid> descriptors;
    if (m_peripheral->characteristicNotifies(uuid))
        descriptors << QBluetoothUuid(QBluetoothUuid::ClientCharacteristicConfiguration);
    return BleCharacteristic(uuid, descriptors);
}

void SimBleService::onNotification(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // A stale service of an earlier connection to the same peripheral hears nothing.
    if (!m_controller || m_controller->state() == QLowEnergyController::UnconnectedState)
        return;
    if (m_peripheral && m_peripheral->hasCharacteristic(m_uuid, characteristic))
        emit characteristicChanged(this->characteristic(characteristic), value);
}

void SimBleService::writeCharacteristic(const BleCharacteristic& characteristic, const QByteArray& value,
                                        bool withResponse)
{
    if (!m_peripheral || !characteristic.isValid())
        return;
    QPointer<SimBleService> self(this);
    SimPeripheral* peripheral = m_peripheral;
    QMetaObject::invokeMethod(
        peripheral,
        [self, peripheral, characteristic, value, withResponse] {
            const SimPeripheral::WriteResult result = peripheral->centralWrite(characteristic.uuid(), value);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self,
                [self, characteristic, value, withResponse, result] {
                    if (!self)
                        return;
                    if (!result.accepted)
                        emit self->error(QLowEnergyService::CharacteristicWriteError);
                    else if (withResponse && result.confirmed)
                        emit self->characteristicWritten(characteristic, value);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SimBleService::writeDescriptor(const BleDescriptor& descriptor, const QByteArray& value)
{
    if (!m_peripheral || !descriptor.isValid())
        return;
    QPointer<SimBleService> self(this);
    SimPeripheral* peripheral = m_peripheral;
    QMetaObject::invokeMethod(
        peripheral,
        [self, peripheral, descriptor, value] {
            const bool ok = peripheral->centralWriteDescriptor(descriptor.characteristicUuid(), value);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self,
                [self, descriptor, value, ok] {
                    if (!self)
                        return;
                    if (ok)
                        emit self->descriptorWritten(descriptor, value);
                    else
                        emit self->error(QLowEnergyService::DescriptorWriteError);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SimBleService::readCharacteristic(const BleCharacteristic& characteristic)
{
    if (!m_peripheral || !characteristic.isValid())
        return;
    QPointer<SimBleService> self(this);
    SimPeripheral* peripheral = m_peripheral;
    QMetaObject::invokeMethod(
        peripheral,
        [self, peripheral, characteristic] {
            bool ok = false;
            const QByteArray value = peripheral->centralRead(characteristic.uuid(), &ok);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self,
                [self, characteristic, value, ok] {
                    if (!self)
                        return;
                    if (ok)
                        emit self->characteristicRead(characteristic, value);
                    else
                        emit self->error(QLowEnergyService::CharacteristicReadError);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
