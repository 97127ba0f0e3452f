#pragma once

#include "devices/deviceinfo.h"
#include "dsp/montagechannel.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the engine knows about device names before a device object exists: which advertised
// names it accepts, the description it lists for a found device, the channel names and the
// default montage of a start. Pure functions, so the rules are testable without a radio.
class DeviceCatalog
{
public:
    // Prefixes a discovered Bluetooth device must have, compared case-insensitively, in order.
    static const QStringList& allowedPrefixes();
    static bool isAllowedName(const QString& name);
    // Belts and caps ("CW2...", "QELMOR...") rather than headsets.
    static bool isBeltName(const QString& name);
    // The text between the first "(" and the last ")" when "(" stands at position 1 or later and
    // ")" at least three characters after it; otherwise the whole name.
    static QString serialNumber(const QString& name);
    // The description of a discovered Bluetooth device with channelCount channels.
    static DeviceInfo bluetoothInfo(const QString& name, int channelCount);
    // The channel names a Bluetooth device runs with `count` channels; empty for an unknown count.
    static QStringList channelNames(const QString& deviceName, int count);
    // One channel per name, no reference, scale 1, with the given filters; the two fixed
    // channels "ECG" and "Omega" for a two-channel "Ardelbrimo-2", the single "EMG" channel for
    // a one-channel "QELMOR".
    static QList<MontageChannel> defaultMontage(const QString& deviceName, const QStringList& names,
                                                double lpf, double hpf, double bsf, double bsf2, int lpfOrder,
                                                int hpfOrder);
    // Whether the device's montage is fixed by its kind (the two cases above).
    static bool hasFixedMontage(const QString& deviceName, int channelCount);
};
