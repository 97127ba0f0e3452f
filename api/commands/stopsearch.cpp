/*
 * Posts stopDeviceSearch to the engine's thread and answers success at once, without waiting for
 * the search to end. No fields are added to the answer.
 */
#include "stopsearch.h"

#include "enginetask.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

StopSearch::StopSearch(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool StopSearch::processNodeCommand(DeredoCore* core, Referrer, QJsonObject&, QMap<QString, QString>&)
{
    EngineTask::post(core, [](DeredoCore* engine) { engine->stopDeviceSearch(); });
    return true;
}

QString StopSearch::getDescription() const
{
    return tr("Stops device searching procedure");
}
