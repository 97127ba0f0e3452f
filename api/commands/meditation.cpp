/*
 * Answers with the smoothed meditation value of the engine's last meta-index result under
 * "meditation". The base class is given RequiresStartedDevice.
 */
#include "meditation.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

Meditation::Meditation(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool Meditation::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    // The smoothed value is widened to double so that QJsonValue can hold it.
    result[QStringLiteral("meditation")] =
        double(core->getLastMetaIndexResult(DeredoCore::Meditation).smoothed);
    return true;
}

QString Meditation::getDescription() const
{
    return tr("Get current 'meditation' percentage ('-1' if the device is unavailable)");
}

QMap<QString, QString> Meditation::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("meditation"), tr("Percent of 'meditation'")},
    });
}
