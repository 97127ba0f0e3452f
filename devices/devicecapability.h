#pragma once

#include <QString>
#include <QStringList>

// What the name-recognition functions of the Bluetooth device classes know about a device from
// its advertised name alone. An empty deviceType means "not a device of this kind".
struct DeviceCapability
{
    QStringList channels; // channel labels
    int frequency = 0;    // sampling rate in Hz
    QString deviceType;   // family name

    bool isValid() const { return !deviceType.isEmpty(); }
};
