/*
 * Concentration variant of BaseMentalHistory. readHistory hands over the engine's grabbed
 * concentration samples, and the base class checks the device and grab mode and builds the
 * "history" list from them.
 */
#include "concentrationhistory.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

ConcentrationHistory::ConcentrationHistory(TalvimarkModelAccess* model, QObject* parent,
                                           HTWSCommandCategory* category)
    : BaseMentalHistory(model, parent, category)
{
}

QVector<RhythmNormSample> ConcentrationHistory::readHistory(DeredoCore* core)
{
    return core->grabMetaIndexData(DeredoCore::Concentration);
}

QString ConcentrationHistory::getDescription() const
{
    return tr("Get timestamped list of 'concentration' percentages  (if the device is on and metering "
              "started and 'DataGrabMode' is enabled)");
}
