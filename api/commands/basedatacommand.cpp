#include "basedatacommand.h"

#include "api/talvimarkmodelaccess.h"

BaseDataCommand::BaseDataCommand(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool BaseDataCommand::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                         QMap<QString, QString>&)
{
    result[QStringLiteral("data")] = channelWiseToJson(readData(core));
    return true;
}
