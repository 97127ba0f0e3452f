/*
 * Acts as one GATT service of a SimPeripheral on the central side. discoverDetails steps through
 * the QLowEnergyService states on a queued call, and characteristic() builds descriptors from what
 * the peripheral declares. Writes and reads go through roundTrip: the request runs in the
 * peripheral's context, and the reply is signalled back in the service's. Notifications arrive
 * queued and are passed on only while the controller is connected and the characteristic belongs
 * to this service.
 */
#include "devices/ble/sim/simbleservice.h"

#include "devices/ble/sim/simblecontroller.h"
#include "devices/ble/sim/simperipheral.h"

#include <utility>

SimBleService::SimBleService(SimBleController* controller, SimPeripheral* peripheral,
                             const QBluetoothUuid& uuid, QObject* parent)
    : BleService(parent), m_controller(controller), m_peripheral(peripheral), m_uuid(uuid)
{
    connect(peripheral, &SimPeripheral::notification, this, &SimBleService::onNotification,
            Qt::QueuedConnection);
}

void SimBleService::discoverDetails()
{
    // Only proceeds from DiscoveryRequired, so repeated calls during or after discovery do
    // nothing.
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
    // Before discovery, or for a UUID outside this service, returns a default BleCharacteristic.
    if (m_state != QLowEnergyService::ServiceDiscovered || !m_peripheral ||
        !m_peripheral->hasCharacteristic(m_uuid, uuid))
        return {};
    QList<QBluetoothUuid> descriptors;
    // Notifying characteristics get a Client Characteristic Configuration descriptor, which the
    // central writes in order to subscribe.
    if (m_peripheral->characteristicNotifies(uuid))
        descriptors << QBluetoothUuid(QBluetoothUuid::ClientCharacteristicConfiguration);
    return BleCharacteristic(uuid, descriptors);
}

void SimBleService::onNotification(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // A stale service of an earlier connection to the same peripheral hears nothing.
    if (!m_controller || m_controller->state() == QLowEnergyController::UnconnectedState)
        return;
    // The peripheral's notification signal covers all of its services, so each service passes on
    // only its own characteristics.
    if (m_peripheral && m_peripheral->hasCharacteristic(m_uuid, characteristic))
        emit characteristicChanged(this->characteristic(characteristic), value);
}

namespace {
// One central request: `ask` runs in the peripheral's thread, `answer` with its result back in
// the service's thread, each step skipped when its object is gone by then.
template <typename Ask, typename Answer>
void roundTrip(SimBleService* service, SimPeripheral* peripheral, Ask ask, Answer answer)
{
    QPointer<SimBleService> self(service);
    QMetaObject::invokeMethod(
        peripheral,
        [self, peripheral, ask, answer] {
            const auto result = ask(peripheral);
            if (!self)
                return;
            // The result is captured by value into the reply call, so each request's result type
            // must be copyable.
            QMetaObject::invokeMethod(
                self,
                [self, answer, result] {
                    if (self)
                        answer(self.data(), result);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
} // namespace

void SimBleService::writeCharacteristic(const BleCharacteristic& characteristic, const QByteArray& value,
                                        bool withResponse)
{
    // With an invalid characteristic or no peripheral, nothing is sent and no signal follows.
    if (!m_peripheral || !characteristic.isValid())
        return;
    roundTrip(
        this, m_peripheral,
        [characteristic, value](SimPeripheral* p) { return p->centralWrite(characteristic.uuid(), value); },
        [characteristic, value, withResponse](SimBleService* self, const SimPeripheral::WriteResult& result) {
            // A refused write emits CharacteristicWriteError. characteristicWritten needs both
            // withResponse and the peripheral's confirmation, so an accepted write without
            // response emits nothing.
            if (!result.accepted)
                emit self->error(QLowEnergyService::CharacteristicWriteError);
            else if (withResponse && result.confirmed)
                emit self->characteristicWritten(characteristic, value);
        });
}

void SimBleService::writeDescriptor(const BleDescriptor& descriptor, const QByteArray& value)
{
    if (!m_peripheral || !descriptor.isValid())
        return;
    roundTrip(
        this, m_peripheral,
        [descriptor, value](SimPeripheral* p) {
            // The descriptor is addressed by the UUID of its characteristic, and the peripheral's
            // bool answer chooses between descriptorWritten and DescriptorWriteError.
            return p->centralWriteDescriptor(descriptor.characteristicUuid(), value);
        },
        [descriptor, value](SimBleService* self, bool ok) {
            if (ok)
                emit self->descriptorWritten(descriptor, value);
            else
                emit self->error(QLowEnergyService::DescriptorWriteError);
        });
}

void SimBleService::readCharacteristic(const BleCharacteristic& characteristic)
{
    if (!m_peripheral || !characteristic.isValid())
        return;
    roundTrip(
        this, m_peripheral,
        [characteristic](SimPeripheral* p) {
            bool ok = false;
            QByteArray value = p->centralRead(characteristic.uuid(), &ok);
            // Packing ok and the value into a pair lets roundTrip carry both to the reply.
            return std::make_pair(ok, value);
        },
        [characteristic](SimBleService* self, const std::pair<bool, QByteArray>& result) {
            // A failed read emits CharacteristicReadError instead of a value.
            if (result.first)
                emit self->characteristicRead(characteristic, result.second);
            else
                emit self->error(QLowEnergyService::CharacteristicReadError);
        });
}
