/*
 * Passes true to BaseMentalStateRecord and supplies only the description; all recording behaviour
 * comes from the base.
 */
#include "recordmentalstate.h"

RecordMentalState::RecordMentalState(TalvimarkModelAccess* model, QObject* parent)
    : BaseMentalStateRecord(model, true, parent)
{
}

QString RecordMentalState::getDescription() const
{
    return tr("Starts recording a mental state file (10 seconds by default). Stops recognition if need be.");
}
