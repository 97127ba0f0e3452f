/*
 * Asks the model to start a device search for the node chosen by nodeIndex(args). The engine
 * pointer it receives goes unused, and the command answers success without adding any fields.
 */
#include "startsearch.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

StartSearch::StartSearch(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category), m_model(model)
{
}

bool StartSearch::processNodeCommand(DeredoCore*, Referrer, QJsonObject&, QMap<QString, QString>& args)
{
    m_model->startDeviceSearch(nodeIndex(args));
    return true;
}

QString StartSearch::getDescription() const
{
    return tr("starts device searching procedure");
}
