/*
 * Sets up BaseMentalStateRecord to erase rather than record, by passing false as its flag.
 */
#include "erasementalstate.h"

EraseMentalState::EraseMentalState(TalvimarkModelAccess* model, QObject* parent)
    : BaseMentalStateRecord(model, false, parent)
{
}

QString EraseMentalState::getDescription() const
{
    return tr("Stops recognition");
}
