/*
 * Answers with the devices the engine has found, each converted by DeviceInfo::toJson into the
 * "devices" array. The base class is given 0 as its requirement flags, unlike commands that pass
 * RequiresStartedDevice.
 */
#include "listdevices.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QJsonArray>

ListDevices::ListDevices(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool ListDevices::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    QJsonArray devices;
    // An empty device list still yields an empty "devices" array and success.
    for (const DeviceInfo& device : core->getFoundDevices())
        devices.append(device.toJson());
    result[QStringLiteral("devices")] = devices;
    return true;
}

QString ListDevices::getDescription() const
{
    return tr("Get a list of available devices.");
}

QMap<QString, QString> ListDevices::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("devices"), tr("list of available devices")},
    });
}
