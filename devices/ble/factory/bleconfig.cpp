/*
 * Turns the Bluetooth LE settings into a simulation switch and signing keys, with the built-in key
 * file as fallback.
 */
#include "devices/ble/factory/bleconfig.h"

static void initBleResources()
{
    Q_INIT_RESOURCE(ble);
}

QString BleConfig::defaultKeyFile()
{
    initBleResources();
    return QStringLiteral(":/ble/cinchwave-keys.json");
}

bool BleConfig::simulateRequested(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--") + simulateOption());
}

CinchwaveKeys BleConfig::keys(QString* error) const
{
    // Only a complete pair of hex keys overrides the file; a single key on its own is ignored.
    if (!eegKeyHex.isEmpty() && !emgKeyHex.isEmpty())
        return CinchwaveKeys::fromHex(eegKeyHex, emgKeyHex, error);
    return CinchwaveKeys::fromFile(keyFile.isEmpty() ? defaultKeyFile() : keyFile, error);
}
