#pragma once

#include "devices/ble/protocol/cinchwavekeys.h"

#include <QObject>

class BleTransport;
class SimBleTransport;

// Chooses the Bluetooth LE stack of the application: Qt Bluetooth, or the simulated peripherals
// when simulation is asked for (setting "SimulateBle" or --simulate-ble).
class BleTransportFactory
{
public:
    // The caller owns the result (or gives it a parent). keys: what the simulated belts check.
    static BleTransport* create(bool simulate, const CinchwaveKeys& keys = {}, QObject* parent = nullptr);

    // The simulated peripherals the application offers: an 8-channel and a six-channel (6x3)
    // headset, a 21-channel cap, a 16-channel belt and an EMG sensor, on the wall clock.
    static void addDefaultPeripherals(SimBleTransport* transport, const CinchwaveKeys& keys);
};
