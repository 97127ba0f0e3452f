/*
 * Chooses a device from an engine's found list by serial number or by index, writing "error" into
 * the result on failure. Serial keys are looked up before index keys, so a request carrying both
 * selects by serial. A serial matches as a case-insensitive substring, and the first found device
 * containing it wins.
 */
#include "deviceselector.h"

#include "api/htwscommand.h"
#include "core/deredocore.h"

namespace {

// The first of names present in args (exact names), its value in value.
bool findAny(const QMap<QString, QString>& args, std::initializer_list<const char*> names, QString& value)
{
    // Names are tried in the given order and the first present one wins, even if its value is
    // empty.
    for (const char* name : names) {
        const auto it = args.constFind(QLatin1String(name));
        if (it != args.constEnd()) {
            value = it.value();
            return true;
        }
    }
    return false;
}

} // namespace

bool DeviceSelector::select(const DeredoCore* core, const QMap<QString, QString>& args,
                            NegativeIndex negative, QJsonObject& result, DeviceInfo& chosen)
{
    QString serial;
    QString index;
    const bool bySerial = findAny(args, {"sn", "SN"}, serial);
    // The helper is given an empty map, so neither name is present to it when it builds the
    // missing-argument answer.
    if (!bySerial && !findAny(args, {"id", "index"}, index)) {
        // The message names the two names clients have always been told about.
        QString found;
        QMap<QString, QString> none;
        HTWSCommand::getAnyArgumentOrErrorIfNeeded({QStringLiteral("sn"), QStringLiteral("id")}, found,
                                                   result, none);
        return false;
    }

    const QList<DeviceInfo> devices = core->getFoundDevices();
    if (devices.isEmpty()) {
        result[QStringLiteral("error")] = QStringLiteral("There are no devices to choose from");
        return false;
    }

    if (!bySerial) {
        int i = index.toInt(); // not a number: 0, the first device
        // A negative index fails or falls back to 0 depending on the caller, e.g. -3 with
        // NegativeSelectsFirst picks devices[0].
        if (i < 0) {
            if (negative == NegativeIsError) {
                result[QStringLiteral("error")] = QStringLiteral("Index must be greater than zero");
                return false;
            }
            i = 0;
        }
        // With 2 devices found, an index of 2 or more fails here.
        if (i >= devices.size()) {
            result[QStringLiteral("error")] = QStringLiteral("Index is out of range");
            return false;
        }
        chosen = devices.at(i);
        return true;
    }

    // At least two characters are required, e.g. "A" fails here while "a1" can match any serial
    // containing A1 in any case.
    if (serial.size() < 2) {
        result[QStringLiteral("error")] = QStringLiteral("Provided serial number is too short");
        return false;
    }
    for (const DeviceInfo& device : devices) {
        // The first match in found order wins, so a fragment shared by several serials picks the
        // earliest device.
        if (device.serialNumber.contains(serial, Qt::CaseInsensitive)) {
            chosen = device;
            return true;
        }
    }
    result[QStringLiteral("error")] =
        QStringLiteral("Device with serial number '") + serial + QStringLiteral("' not found");
    return false;
}
