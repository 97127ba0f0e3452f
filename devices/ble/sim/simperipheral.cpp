/*
 * Implements the peripheral side of the simulated link. It keeps the GATT table, the connection
 * and the per-characteristic subscriptions. Writes and reads from the central are logged and
 * answered. Notifications from subclasses pass through the injected faults before they reach the
 * notification signal. The virtual hooks at the end are the default behaviour that subclasses
 * override.
 */
#include "devices/ble/sim/simperipheral.h"

#include "devices/ble/bletimesource.h"

SimPeripheral::SimPeripheral(const QString& name, const QBluetoothAddress& address, BleTimeSource* time,
                             QObject* parent)
    : QObject(parent), m_time(time), m_name(name), m_address(address)
{
    // Every peripheral starts with the battery service, so it comes first in serviceUuids(); its
    // level characteristic does not notify.
    addService(batteryServiceUuid(), {{batteryLevelUuid(), false}});
}

QBluetoothUuid SimPeripheral::batteryServiceUuid()
{
    // 0x180F and 0x2A19 are the standard Bluetooth SIG battery service and battery level UUIDs.
    return QBluetoothUuid(quint16(0x180F));
}

QBluetoothUuid SimPeripheral::batteryLevelUuid()
{
    return QBluetoothUuid(quint16(0x2A19));
}

QBluetoothDeviceInfo SimPeripheral::deviceInfo() const
{
    QBluetoothDeviceInfo info(m_address, m_name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

void SimPeripheral::addService(const QBluetoothUuid& uuid, const QList<Characteristic>& characteristics)
{
    // Re-adding a UUID replaces its characteristics but keeps its original place in the order.
    if (!m_services.contains(uuid))
        m_serviceOrder.append(uuid);
    m_services[uuid] = characteristics;
}

bool SimPeripheral::hasCharacteristic(const QBluetoothUuid& service,
                                      const QBluetoothUuid& characteristic) const
{
    // An unknown service yields an empty list, hence false.
    for (const Characteristic& c : m_services.value(service))
        if (c.uuid == characteristic)
            return true;
    return false;
}

bool SimPeripheral::characteristicNotifies(const QBluetoothUuid& characteristic) const
{
    // Searches every service and returns the flag of the first characteristic found with that
    // UUID.
    for (const auto& list : m_services)
        for (const Characteristic& c : list)
            if (c.uuid == characteristic)
                return c.notifies;
    return false;
}

bool SimPeripheral::notificationsEnabled(const QBluetoothUuid& characteristic) const
{
    return m_subscribed.value(characteristic, false);
}

bool SimPeripheral::centralConnect()
{
    // Attempts are counted even when they are refused or made while already connected.
    ++m_connectionAttempts;
    if (m_refuse || m_connected)
        return false;
    m_connected = true;
    onConnectionChanged(true);
    return true;
}

void SimPeripheral::centralDisconnect()
{
    if (!m_connected)
        return;
    m_connected = false;
    // A disconnect forgets all subscriptions and discards any notification held back for a swap.
    m_subscribed.clear();
    m_holding = false;
    onConnectionChanged(false);
}

// linkLost is emitted only when a link was actually up, and only after the state is torn down.
void SimPeripheral::disconnectNow()
{
    if (!m_connected)
        return;
    centralDisconnect();
    emit linkLost();
}

SimPeripheral::WriteResult SimPeripheral::centralWrite(const QBluetoothUuid& characteristic,
                                                       const QByteArray& value)
{
    if (!m_connected)
        return {false, false};
    // Logged before the subclass decides, so rejected writes appear in writes() too.
    m_writes.append({m_time->now(), characteristic, value, false});
    return onWrite(characteristic, value);
}

bool SimPeripheral::centralWriteDescriptor(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // Descriptor writes on non-notifying characteristics fail without being logged.
    if (!m_connected || !characteristicNotifies(characteristic))
        return false;
    m_writes.append({m_time->now(), characteristic, value, true});
    // Only 01 00 (on) and 00 00 (off) are valid. Any other value is logged but rejected, and the
    // subscription stays as it was.
    const bool on = value == QByteArray::fromHex("0100");
    if (!on && value != QByteArray::fromHex("0000"))
        return false;
    const bool was = m_subscribed.value(characteristic, false);
    m_subscribed[characteristic] = on;
    // The hook fires only on a real change; repeating the same value is silent.
    if (was != on)
        onSubscriptionChanged(characteristic, on);
    return true;
}

QByteArray SimPeripheral::centralRead(const QBluetoothUuid& characteristic, bool* ok)
{
    *ok = false;
    if (!m_connected)
        return {};
    // Battery reads are answered here and counted; every other characteristic goes to onRead().
    if (characteristic == batteryLevelUuid()) {
        ++m_batteryReads;
        *ok = true;
        return m_battery;
    }
    return onRead(characteristic, ok);
}

void SimPeripheral::notify(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // Notifications suppressed here do not use up the drop count.
    if (!m_connected || m_stalled || !m_subscribed.value(characteristic, false))
        return;
    if (m_dropCount > 0) {
        --m_dropCount;
        return;
    }
    // Holds this notification and releases it right after the next one. Notifying A then B
    // therefore delivers B, then A.
    if (m_swapNext && !m_holding) {
        m_swapNext = false;
        m_holding = true;
        m_heldCharacteristic = characteristic;
        m_held = value;
        return;
    }
    send(characteristic, value);
    // Delivery order is current, then its duplicate, then any held one.
    if (m_duplicateNext) {
        m_duplicateNext = false;
        send(characteristic, value);
    }
    if (m_holding) {
        m_holding = false;
        send(m_heldCharacteristic, m_held);
    }
}

void SimPeripheral::send(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // Every emitted notification counts, including duplicates and released held ones.
    ++m_notificationsSent;
    emit notification(characteristic, value);
}

// By default every write fails and every read reports failure.
SimPeripheral::WriteResult SimPeripheral::onWrite(const QBluetoothUuid&, const QByteArray&)
{
    return {false, false};
}

QByteArray SimPeripheral::onRead(const QBluetoothUuid&, bool* ok)
{
    *ok = false;
    return {};
}

void SimPeripheral::onSubscriptionChanged(const QBluetoothUuid&, bool) {}

void SimPeripheral::onConnectionChanged(bool) {}
