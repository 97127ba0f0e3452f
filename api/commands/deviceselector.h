#pragma once

#include "devices/deviceinfo.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

class DeredoCore;

// Chooses one of an engine's found devices by serial number or by index, for StartDevice and
// GetDeviceInfo. The serial number is "sn" or "SN", the index "id" or "index": the reference has
// always documented "SN" and "index", and WebSocket delivers every key in lower case.
class DeviceSelector
{
public:
    enum NegativeIndex { NegativeSelectsFirst, NegativeIsError };

    // False with "error" set when no device can be chosen.
    static bool select(const DeredoCore* core, const QMap<QString, QString>& args, NegativeIndex negative,
                       QJsonObject& result, DeviceInfo& chosen);
};
