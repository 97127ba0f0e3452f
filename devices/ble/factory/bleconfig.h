#pragma once

#include "devices/ble/protocol/cinchwavekeys.h"

#include <QString>
#include <QStringList>

// What the application configures about Bluetooth LE, filled from its settings and command line:
//   "SimulateBle"       bool, default false: discover simulated peripherals instead of the radio
//                       (also the command-line option --simulate-ble)
//   "CinchwaveKeyFile"  path of the belt's key file (JSON {"eeg": hex, "emg": hex}); empty means
//                       the key file built into the program
//   "CinchwaveEEGKey", "CinchwaveEMGKey"  32 hex digits each; when both are set they take the
//                       place of the key file
struct BleConfig
{
    bool simulate = false;
    QString keyFile;
    QString eegKeyHex;
    QString emgKeyHex;

    static QString defaultKeyFile(); // the built-in resource
    static QString simulateOption() { return QStringLiteral("simulate-ble"); }
    static bool simulateRequested(const QStringList& arguments);

    // The signing keys; on failure empty keys and a message in *error (never the key values).
    CinchwaveKeys keys(QString* error = nullptr) const;
};
