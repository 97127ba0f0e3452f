/*
 * Node-command base that keeps the model pointer and supplies the shared error that engine-thread
 * commands set when ThreadCall returns nothing.
 */
#include "controlnodecommand.h"

#include "api/talvimarkmodelaccess.h"

ControlNodeCommand::ControlNodeCommand(TalvimarkModelAccess* model, quint8 flags, QObject* parent)
    : BaseDeredoCoreNodeCommand(model, flags, parent), m_model(model)
{
}

void ControlNodeCommand::setEngineTimeoutError(QJsonObject& result)
{
    result[QStringLiteral("error")] = QStringLiteral("The engine did not answer in time");
}
