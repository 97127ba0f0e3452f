#pragma once

#include <QBluetoothUuid>

// A GATT descriptor as the devices see it: which descriptor of which characteristic.
class BleDescriptor
{
public:
    BleDescriptor() = default;
    BleDescriptor(const QBluetoothUuid& uuid, const QBluetoothUuid& characteristic)
        : m_uuid(uuid), m_characteristic(characteristic), m_valid(true)
    {
    }

    bool isValid() const { return m_valid; }
    QBluetoothUuid uuid() const { return m_uuid; }
    QBluetoothUuid characteristicUuid() const { return m_characteristic; }

private:
    QBluetoothUuid m_uuid;
    QBluetoothUuid m_characteristic;
    bool m_valid = false;
};
