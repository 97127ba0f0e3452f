/*
 * Passes false to BaseMentalStateRecognition, where the start command passes true, and adds only
 * the description.
 */
#include "stopmentalstaterecognition.h"

StopMentalStateRecognition::StopMentalStateRecognition(TalvimarkModelAccess* model, QObject* parent)
    : BaseMentalStateRecognition(model, false, parent)
{
}

QString StopMentalStateRecognition::getDescription() const
{
    return tr("Stops recognition");
}
