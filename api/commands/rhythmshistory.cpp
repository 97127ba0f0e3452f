/*
 * Answers under "history" with every frame of rhythm values that the engine's
 * grabLastStandartRhythms returns. Rhythms::toJson turns each frame into an array of channel
 * objects. The base class requires a started device and grab mode.
 */
#include "rhythmshistory.h"

#include "grabrequest.h"
#include "rhythms.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QJsonArray>

RhythmsHistory::RhythmsHistory(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice | RequiresGrabMode, parent, category)
{
}

bool RhythmsHistory::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                        QMap<QString, QString>& args)
{
    // The request is read only to validate the arguments; its fields are not used below. A failed
    // read returns false before the engine is asked for frames.
    GrabRequest request;
    if (!GrabRequest::read(args, result, request))
        return false;
    QJsonArray history;
    for (const QVector<StandartRhythmSample>& frame : core->grabLastStandartRhythms())
        history.append(Rhythms::toJson(frame));
    result[QStringLiteral("history")] = history;
    return true;
}

QString RhythmsHistory::getDescription() const
{
    return tr(
        "Get timestamped list of 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every "
        "device channel (if the device is on and metering started and 'DataGrabMode' is enabled)");
}
