/*
 * Keeps the model for model() as well as handing it to DataServerCommand.
 */
#include "controlcommand.h"

#include "api/talvimarkmodelaccess.h"

ControlCommand::ControlCommand(TalvimarkModelAccess* model, QObject* parent)
    : DataServerCommand(parent, nullptr, model), m_model(model)
{
}
