/*
 * Starts or stops the node's recognition, chosen by the m_start flag set at construction. The call
 * is queued to the portal's thread, so true means only that it was queued.
 */
#include "basementalstaterecognition.h"

#include "api/talvimarkmodelaccess.h"
#include "core/recognition/portal.h"

BaseMentalStateRecognition::BaseMentalStateRecognition(TalvimarkModelAccess* model, bool start,
                                                       QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent), m_start(start)
{
}

bool BaseMentalStateRecognition::processNodeCommand(DeredoCore*, Referrer, QJsonObject&,
                                                    QMap<QString, QString>& args)
{
    Portal* portal = model()->portal(nodeIndex(args));
    // A node without a Portal gives false with no error text.
    if (!portal)
        return false;
    if (m_start)
        QMetaObject::invokeMethod(portal, &Portal::startRecognition, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(portal, &Portal::stopRecognition, Qt::QueuedConnection);
    return true;
}
