/*
 * Asks only for a started device, not for grab mode. processNodeCommand ignores the arguments that
 * checkNode has already used and puts whatever readData returns under "data".
 */
#include "basedatacommand.h"

#include "api/jsonanswerparts.h"
#include "api/talvimarkmodelaccess.h"

BaseDataCommand::BaseDataCommand(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool BaseDataCommand::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                         QMap<QString, QString>&)
{
    JsonAnswerParts::put(result, QStringLiteral("data"), readData(core));
    return true;
}
