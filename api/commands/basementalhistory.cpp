/*
 * Requires both a started device and grab mode, reads the grab arguments, then turns each sample
 * from readHistory into a {t, v} object, keeping the order readHistory gives.
 */
#include "basementalhistory.h"

#include "grabrequest.h"

#include "api/talvimarkmodelaccess.h"

#include <QJsonArray>

BaseMentalHistory::BaseMentalHistory(TalvimarkModelAccess* model, QObject* parent,
                                     HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice | RequiresGrabMode, parent, category)
{
}

bool BaseMentalHistory::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                           QMap<QString, QString>& args)
{
    GrabRequest request;
    if (!GrabRequest::read(args, result, request))
        return false;
    QJsonArray history;
    for (const RhythmNormSample& sample : readHistory(core))
        history.append(QJsonObject{{QStringLiteral("t"), sample.timestamp},
                                   {QStringLiteral("v"), double(sample.smoothed)}});
    result[QStringLiteral("history")] = history;
    return true;
}
