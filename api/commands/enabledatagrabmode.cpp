/*
 * Switches the engine's grab mode on through EngineTask, so when called from another thread the
 * command reports success before the switch happens. The lambda receives the engine it acts on.
 */
#include "enabledatagrabmode.h"

#include "enginetask.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

EnableDataGrabMode::EnableDataGrabMode(TalvimarkModelAccess* model, QObject* parent,
                                       HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool EnableDataGrabMode::processNodeCommand(DeredoCore* core, Referrer, QJsonObject&, QMap<QString, QString>&)
{
    EngineTask::post(core, [](DeredoCore* engine) { engine->enableDataGrabMode(true); });
    return true;
}

QString EnableDataGrabMode::getDescription() const
{
    return tr("Enables grab mode");
}
