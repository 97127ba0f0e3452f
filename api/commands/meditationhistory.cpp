/*
 * readHistory hands BaseMentalHistory the engine's meditation samples from grabMetaIndexData. How
 * they are checked and put into the answer is left to that base class.
 */
#include "meditationhistory.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

MeditationHistory::MeditationHistory(TalvimarkModelAccess* model, QObject* parent,
                                     HTWSCommandCategory* category)
    : BaseMentalHistory(model, parent, category)
{
}

QVector<RhythmNormSample> MeditationHistory::readHistory(DeredoCore* core)
{
    return core->grabMetaIndexData(DeredoCore::Meditation);
}

QString MeditationHistory::getDescription() const
{
    return tr("Get timestamped list of 'meditation' percentages  (if the device is on and metering started "
              "and 'DataGrabMode' is enabled)");
}
