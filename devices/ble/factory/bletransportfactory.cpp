/*
 * Creates the application's Bluetooth LE transport: the Qt stack directly, or a simulated
 * transport preloaded with two headsets and three belt-type peripherals, all driven by the
 * transport's own time source.
 */
#include "devices/ble/factory/bletransportfactory.h"

#include "devices/ble/qtbletransport.h"
#include "devices/ble/sim/simbelt.h"
#include "devices/ble/sim/simbletransport.h"
#include "devices/ble/sim/simheadset.h"

BleTransport* BleTransportFactory::create(bool simulate, const CinchwaveKeys& keys, QObject* parent)
{
    if (!simulate)
        return new QtBleTransport(parent);
    // The peripherals are added before the transport is returned, so a caller's first scan already
    // finds them.
    auto* transport = new SimBleTransport(nullptr, parent);
    addDefaultPeripherals(transport, keys);
    return transport;
}

void BleTransportFactory::addDefaultPeripherals(SimBleTransport* transport, const CinchwaveKeys& keys)
{
    // Every peripheral is given this one time source, so all of them advance on the same clock.
    BleTimeSource* time = transport->timeSource();
    // The two headsets differ in channel count and in the boolean flag; unlike the belts they take
    // no keys.
    transport->addPeripheral(new SimHeadset(QStringLiteral("Talvimark-8 (SIM1)"), 8, false,
                                            QBluetoothAddress(QStringLiteral("5A:00:00:00:00:01")), time));
    transport->addPeripheral(new SimHeadset(QStringLiteral("Talvimark-6G (SIM2)"), 6, true,
                                            QBluetoothAddress(QStringLiteral("5A:00:00:00:00:02")), time));
    transport->addPeripheral(new SimBelt(QStringLiteral("CW2-EEG21-0003"), SimBelt::Eeg21, keys,
                                         QBluetoothAddress(QStringLiteral("5A:00:00:00:00:03")), time));
    transport->addPeripheral(new SimBelt(QStringLiteral("CW2-EEG16-0004"), SimBelt::Eeg16, keys,
                                         QBluetoothAddress(QStringLiteral("5A:00:00:00:00:04")), time));
    transport->addPeripheral(new SimBelt(QStringLiteral("QELMOR-0005"), SimBelt::EmgSensor, keys,
                                         QBluetoothAddress(QStringLiteral("5A:00:00:00:00:05")), time));
}
