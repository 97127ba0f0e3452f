/*
 * Reports the state of one engine's device as flat JSON keys, taking the engine from the node
 * command base, which is given 0 at construction. The static describe fills the answer.
 * CurrentDevicesInfo also calls it, once per engine, so both commands produce the same keys. Here
 * the return value separately tells whether the device is started.
 */
#include "currentdeviceinfo.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QJsonArray>

CurrentDeviceInfo::CurrentDeviceInfo(TalvimarkModelAccess* model, QObject* parent,
                                     HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

// The keys are written before the started check, so a false result still carries the full
// description.
bool CurrentDeviceInfo::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                           QMap<QString, QString>&)
{
    describe(core, result);
    return core->isDeviceStarted();
}

QString CurrentDeviceInfo::getDescription() const
{
    return tr("Information about current device, e.g. current sampling rate (frequency), channel names and "
              "signal quality");
}

QMap<QString, QString> CurrentDeviceInfo::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("searching"), tr("is the application currently searching for devices")},
        {QStringLiteral("currentChannels"), tr("number of channels")},
        {QStringLiteral("currentFrequency"), tr("current device frequency")},
        {QStringLiteral("currentChannelsNames"), tr("list of channels names")},
        {QStringLiteral("quality"), tr("per channel quality array in percents, where <20 - bad signal, <90 - "
                                       "average quality, >90 - good (acceptable) signal")},
        {QStringLiteral("LPF"), tr("low-pass filter (LPF) value (Hz)")},
        {QStringLiteral("HPF"), tr("high-pass filter (HPF) value (Hz)")},
        {QStringLiteral("BSF"), tr("band-stop filter (BSF) value")},
        {QStringLiteral("BSF2"), tr("secondary BSF value (Hz)")},
        {QStringLiteral("isRecording"), tr("shows if recording is in progress")},
        {QStringLiteral("recordDuration"), tr("duration of the current record")},
        {QStringLiteral("device"), tr("device information")},
    });
}

void CurrentDeviceInfo::describe(const DeredoCore* core, QJsonObject& result)
{
    result[QStringLiteral("searching")] = core->isSearchingDevices();
    QJsonObject device = core->getCurrentDevice().toJson();
    // Only the channelModes key is removed; every other field of the device's JSON passes through
    // unchanged.
    device.remove(QStringLiteral("channelModes"));
    result[QStringLiteral("device")] = device;
    // The channel count comes from the current montage, the same source as the channel names
    // below.
    result[QStringLiteral("currentChannels")] = core->getCurrentMontage().size();
    result[QStringLiteral("currentFrequency")] = double(core->getCurrentDeviceFrequency());
    result[QStringLiteral("currentChannelsNames")] =
        QJsonArray::fromStringList(core->getCurrentMontageChannelNames());
    QJsonArray quality;
    // Quality values are copied as integers, in the order getSignalQuality returns them.
    for (const int q : core->getSignalQuality())
        quality.append(q);
    result[QStringLiteral("quality")] = quality;
    // getFilters fills all four through references; they are not initialised here.
    float lpf, hpf, bsf, bsf2;
    core->getFilters(lpf, hpf, bsf, bsf2);
    result[QStringLiteral("LPF")] = double(lpf);
    result[QStringLiteral("HPF")] = double(hpf);
    result[QStringLiteral("BSF")] = double(bsf);
    // BSF2 is left out unless positive, e.g. 0.0 or -1.0 drops the key, whereas GetFilters always
    // reports it.
    if (bsf2 > 0.0f)
        result[QStringLiteral("BSF2")] = double(bsf2);
    result[QStringLiteral("isRecording")] = core->isRecording();
    result[QStringLiteral("recordDuration")] = double(core->currentRecordDuration());
}
