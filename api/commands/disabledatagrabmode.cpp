/*
 * Switches the engine's grab mode off by calling it directly from the command's thread, not
 * through EngineTask as enabling does. It writes no keys and always reports success.
 */
#include "disabledatagrabmode.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

DisableDataGrabMode::DisableDataGrabMode(TalvimarkModelAccess* model, QObject* parent,
                                         HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool DisableDataGrabMode::processNodeCommand(DeredoCore* core, Referrer, QJsonObject&,
                                             QMap<QString, QString>&)
{
    core->enableDataGrabMode(false);
    return true;
}

QString DisableDataGrabMode::getDescription() const
{
    return tr("Disables grab mode");
}
