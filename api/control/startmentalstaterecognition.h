/*
 * Declares the start command of mental-state recognition, which inherits all behaviour from
 * BaseMentalStateRecognition and overrides only the description.
 */
#pragma once

#include "basementalstaterecognition.h"

// Starts the node's mental-state recognition (see BaseMentalStateRecognition).
class StartMentalStateRecognition : public BaseMentalStateRecognition
{
    Q_OBJECT
    Q_CLASSINFO("category", "Mental states")
public:
    explicit StartMentalStateRecognition(TalvimarkModelAccess* model, QObject* parent = nullptr);

    QString getDescription() const override;
};
