/*
 * Describes one found device, leaving the choice to DeviceSelector with negative indices treated
 * as errors, so -1 fails rather than picking the first device. On success, the device's full JSON
 * goes under info.
 */
#include "getdeviceinfo.h"

#include "deviceselector.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

GetDeviceInfo::GetDeviceInfo(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool GetDeviceInfo::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                       QMap<QString, QString>& args)
{
    DeviceInfo info;
    // The selector has already written "error" on failure, so false is passed straight up.
    if (!DeviceSelector::select(core, args, DeviceSelector::NegativeIsError, result, info))
        return false;
    result[QStringLiteral("info")] = info.toJson();
    return true;
}

QString GetDeviceInfo::getDescription() const
{
    return tr("Get device information about a single device");
}

// Only SN and index are documented, though the selector also accepts sn and id.
QMap<QString, QString> GetDeviceInfo::getArgumentDescriptions() const
{
    return createArgs({
        {QStringLiteral("SN"), tr("Serial number of Talvimark device")},
        {QStringLiteral("index"), tr("Index of Talvimark device (from 'listDevices' command)")},
    });
}

QMap<QString, QString> GetDeviceInfo::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("info"), tr("device information")},
    });
}
