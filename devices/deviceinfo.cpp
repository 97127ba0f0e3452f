/*
 * Holds a device's description, writes its reported part to JSON and compares whole descriptions;
 * secondName, channelCount and extra take part in equality but are not written to JSON.
 */
#include "devices/deviceinfo.h"

#include <QJsonArray>

DeviceInfo::DeviceInfo(const QString& n, const QString& m) : name(n), secondName(n), model(m) {}

QJsonObject DeviceInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("serialNumber"), serialNumber);
    o.insert(QStringLiteral("model"), model);
    o.insert(QStringLiteral("preferredChannelCount"), preferredChannelCount);
    o.insert(QStringLiteral("maxChannels"), maxChannels);
    o.insert(QStringLiteral("battery"), battery);
    QJsonArray modes;
    // QMap iterates in ascending key order, so the modes come out sorted by channel count: 1, 2, 4
    // and so on up to 21 for the standard set.
    for (auto it = channelModes.constBegin(); it != channelModes.constEnd(); ++it) {
        QJsonObject m;
        m.insert(QStringLiteral("channels"), it.key());
        // The float rate is widened to double for the JSON value.
        m.insert(QStringLiteral("frequency"), double(it.value()));
        modes.append(m);
    }
    o.insert(QStringLiteral("channelModes"), modes);
    return o;
}

QMap<int, float> DeviceInfo::standardChannelModes()
{
    // Channel count to rate in Hz, for example 8 channels at 125 Hz and 16 at 250 Hz.
    return {{1, 1000.0f}, {2, 500.0f}, {4, 125.0f}, {6, 125.0f}, {8, 125.0f}, {16, 250.0f}, {21, 250.0f}};
}

bool DeviceInfo::operator==(const DeviceInfo& o) const
{
    return name == o.name && secondName == o.secondName && serialNumber == o.serialNumber &&
           model == o.model && maxChannels == o.maxChannels &&
           preferredChannelCount == o.preferredChannelCount && channelCount == o.channelCount &&
           battery == o.battery && channelModes == o.channelModes && extra == o.extra;
}
