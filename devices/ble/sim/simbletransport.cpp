/*
 * Builds the simulated Bluetooth stack around a list of peripherals owned by the transport.
 * Controllers are matched to a peripheral by address, and discovery agents get the transport
 * itself to enumerate.
 */
#include "devices/ble/sim/simbletransport.h"

#include "devices/ble/sim/simblecontroller.h"
#include "devices/ble/sim/simblediscoveryagent.h"
#include "devices/ble/sim/simperipheral.h"
#include "devices/ble/systemtimesource.h"

// A null time source falls back to the process-wide SystemTimeSource instance.
SimBleTransport::SimBleTransport(BleTimeSource* time, QObject* parent)
    : BleTransport(parent), m_time(time ? time : SystemTimeSource::instance())
{
}

void SimBleTransport::addPeripheral(SimPeripheral* peripheral)
{
    // Reparenting makes the transport delete the peripheral along with itself.
    peripheral->setParent(this);
    m_peripherals.append(peripheral);
}

SimPeripheral* SimBleTransport::peripheral(const QString& name) const
{
    // First peripheral with that exact name, or nullptr when none matches.
    for (SimPeripheral* p : m_peripherals)
        if (p->name() == name)
            return p;
    return nullptr;
}

BleController* SimBleTransport::createController(const QBluetoothDeviceInfo& info, QObject* parent)
{
    SimPeripheral* target = nullptr;
    // The loop does not stop at a match, so when two peripherals share an address the last one
    // added wins; with no match the target stays null.
    for (SimPeripheral* p : m_peripherals)
        if (p->address() == info.address())
            target = p;
    return new SimBleController(target, parent);
}

BleDiscoveryAgent* SimBleTransport::createDiscoveryAgent(QObject* parent)
{
    return new SimBleDiscoveryAgent(this, parent);
}
