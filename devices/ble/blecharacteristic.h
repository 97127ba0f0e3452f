#pragma once

#include "devices/ble/bledescriptor.h"

#include <QBluetoothUuid>
#include <QList>

// A GATT characteristic as the devices see it: its UUID and the descriptors it has. Invalid when
// the service does not have it (or its details are not discovered yet).
class BleCharacteristic
{
public:
    BleCharacteristic() = default;
    BleCharacteristic(const QBluetoothUuid& uuid, const QList<QBluetoothUuid>& descriptors)
        : m_uuid(uuid), m_descriptors(descriptors), m_valid(true)
    {
    }

    bool isValid() const { return m_valid; }
    QBluetoothUuid uuid() const { return m_uuid; }
    BleDescriptor descriptor(const QBluetoothUuid& uuid) const
    {
        return m_valid && m_descriptors.contains(uuid) ? BleDescriptor(uuid, m_uuid) : BleDescriptor();
    }
    bool operator==(const BleCharacteristic& other) const
    {
        return m_valid == other.m_valid && m_uuid == other.m_uuid;
    }

private:
    QBluetoothUuid m_uuid;
    QList<QBluetoothUuid> m_descriptors;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(BleCharacteristic)
Q_DECLARE_METATYPE(BleDescriptor)
