/*
 * Passes true to BaseMentalStateRecognition, where the stop command passes false, and adds only
 * the description.
 */
#include "startmentalstaterecognition.h"

StartMentalStateRecognition::StartMentalStateRecognition(TalvimarkModelAccess* model, QObject* parent)
    : BaseMentalStateRecognition(model, true, parent)
{
}

QString StartMentalStateRecognition::getDescription() const
{
    return tr("Starts mental state recognition training process");
}
