/*
 * Declares the stop command of mental-state recognition, which inherits all behaviour from
 * BaseMentalStateRecognition and overrides only the description.
 */
#pragma once

#include "basementalstaterecognition.h"

// Stops the node's mental-state recognition (see BaseMentalStateRecognition).
class StopMentalStateRecognition : public BaseMentalStateRecognition
{
    Q_OBJECT
    Q_CLASSINFO("category", "Mental states")
public:
    explicit StopMentalStateRecognition(TalvimarkModelAccess* model, QObject* parent = nullptr);

    QString getDescription() const override;
};
