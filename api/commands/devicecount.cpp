/*
 * Answers with the number of devices the engine found, passing 0 to the node command base. The
 * count is returned as is, and the command succeeds even when it is zero.
 */
#include "devicecount.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

DeviceCount::DeviceCount(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool DeviceCount::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    result[QStringLiteral("deviceCount")] = core->getDeviceCount();
    return true;
}

QString DeviceCount::getDescription() const
{
    return tr("Returns the amount of found devices during search");
}

QMap<QString, QString> DeviceCount::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("deviceCount"), tr("number of devices")},
    });
}
