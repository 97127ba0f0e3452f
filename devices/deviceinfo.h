#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Description of a found or running device, as the engine lists it and the API returns it.
class DeviceInfo
{
public:
    DeviceInfo() = default;
    explicit DeviceInfo(const QString& name, const QString& model = QString());

    // {"name", "serialNumber", "model", "preferredChannelCount", "maxChannels", "battery",
    //  "channelModes": [{"channels", "frequency"}...] in ascending channel count}.
    QJsonObject toJson() const;

    // The modes the engine enters for a found device, by channel count (Hz).
    static QMap<int, float> standardChannelModes();

    QString name;
    QString secondName; // the engine sets it to the same text as name
    QString serialNumber;
    QString model;
    int maxChannels = 0;
    int preferredChannelCount = 8;
    int channelCount = 0; // filled by the engine with the device's channel count
    int battery = -1;     // percent, -1 unknown
    QMap<int, float> channelModes;
    QStringList extra;

    bool operator==(const DeviceInfo& other) const;
};

Q_DECLARE_METATYPE(DeviceInfo)
