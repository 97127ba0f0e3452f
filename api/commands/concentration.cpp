/*
 * Answers with the last smoothed concentration score of one engine whose device is started.
 */
#include "concentration.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

Concentration::Concentration(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool Concentration::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                       QMap<QString, QString>&)
{
    // Unlike BCI, the score is not cast to int but sent as a double, so any fraction in the
    // smoothed value is kept.
    result[QStringLiteral("concentration")] =
        double(core->getLastMetaIndexResult(DeredoCore::Concentration).smoothed);
    return true;
}

QString Concentration::getDescription() const
{
    // The -1 mentioned here is the score the engine reports, passed through unchanged.
    return tr("Get current 'concentration' percentage  ('-1' if the device is unavailable)");
}

QMap<QString, QString> Concentration::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("concentration"), tr("Percent of 'concentration'")},
    });
}
