#include "basegrabdatacommand.h"

#include "grabrequest.h"

#include "api/talvimarkmodelaccess.h"

BaseGrabDataCommand::BaseGrabDataCommand(TalvimarkModelAccess* model, QObject* parent,
                                         HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool BaseGrabDataCommand::checkGrabMode(const EngineNodeAccess* nodes, DeredoCore* core, bool check,
                                        QJsonObject& result)
{
    if (!check || nodes->isDataGrabMode(core))
        return true;
    result[QStringLiteral("error")] =
        QStringLiteral("For general optimisation this data is available in data grab mode only. "
                       "Use command 'enableDataGrabMode' to start grabbing data history");
    return false;
}

bool BaseGrabDataCommand::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                             QMap<QString, QString>& args)
{
    if (!checkGrabMode(nodes(), core, checkGrabModeFlag, result))
        return false;
    GrabRequest request;
    if (!GrabRequest::read(args, result, request))
        return false;
    result[QStringLiteral("data")] = channelWiseToJson(readData(core));
    return true;
}
