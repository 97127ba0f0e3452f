/*
 * Implements the transport for the real Bluetooth stack. Each factory method returns a new
 * Qt-backed controller or discovery agent parented to the caller's object. Adapter checks build a
 * temporary QBluetoothLocalDevice on every call, and time comes from the shared system clock
 * instance.
 */
#include "devices/ble/qtbletransport.h"

#include "devices/ble/qtblecontroller.h"
#include "devices/ble/qtblediscoveryagent.h"
#include "devices/ble/systemtimesource.h"

#include <QBluetoothLocalDevice>

QtBleTransport::QtBleTransport(QObject* parent) : BleTransport(parent) {}

BleController* QtBleTransport::createController(const QBluetoothDeviceInfo& info, QObject* parent)
{
    return new QtBleController(info, parent);
}

BleDiscoveryAgent* QtBleTransport::createDiscoveryAgent(QObject* parent)
{
    return new QtBleDiscoveryAgent(parent);
}

bool QtBleTransport::isAdapterValid() const
{
    QBluetoothLocalDevice local;
    return local.isValid();
}

// Reports whether the adapter is powered when the call returns. powerOn() is requested only when
// the adapter was off, and the mode is read again afterwards, so a power-on that has not taken
// effect yet reports false.
bool QtBleTransport::powerOnAdapter()
{
    QBluetoothLocalDevice local;
    if (!local.isValid())
        return false;
    if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff)
        local.powerOn();
    return local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

BleTimeSource* QtBleTransport::timeSource() const
{
    return SystemTimeSource::instance();
}
