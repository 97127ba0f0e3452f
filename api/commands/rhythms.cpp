/*
 * Answers with the engine's last standard-rhythm result under "rhythms", as one JSON object per
 * channel, and needs a started device. The static toJson does the conversion. RhythmsHistory also
 * calls it, once for each grabbed frame, so both commands answer with the same channel objects.
 */
#include "rhythms.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

Rhythms::Rhythms(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool Rhythms::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    result[QStringLiteral("rhythms")] = toJson(core->getLastStandartRhythms());
    return true;
}

QString Rhythms::getDescription() const
{
    return tr("Get last 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device "
              "channel (if the device is on and metering started)");
}

QMap<QString, QString> Rhythms::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("t"), tr("timestamp")},
        {QStringLiteral("alpha"), tr("alpha rhythm")},
        {QStringLiteral("beta"), tr("beta rhythm")},
        {QStringLiteral("theta"), tr("theta rhythm")},
        {QStringLiteral("delta"), tr("delta rhythm")},
        {QStringLiteral("gamma"), tr("gamma rhythm")},
    });
}

// Each sample becomes one object, in the order of the vector. The rhythm floats are widened to
// double and the timestamp is stored as it is. An empty vector gives an empty array.
QJsonArray Rhythms::toJson(const QVector<StandartRhythmSample>& channels)
{
    QJsonArray array;
    for (const StandartRhythmSample& s : channels)
        array.append(QJsonObject{{QStringLiteral("alpha"), double(s.alpha)},
                                 {QStringLiteral("beta"), double(s.beta)},
                                 {QStringLiteral("theta"), double(s.theta)},
                                 {QStringLiteral("delta"), double(s.delta)},
                                 {QStringLiteral("gamma"), double(s.gamma)},
                                 {QStringLiteral("t"), s.timestamp}});
    return array;
}
