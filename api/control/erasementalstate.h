#pragma once

#include "basementalstaterecord.h"

// Erases the training file of one mental state (see BaseMentalStateRecord).
class EraseMentalState : public BaseMentalStateRecord
{
    Q_OBJECT
    Q_CLASSINFO("category", "Mental states")
public:
    explicit EraseMentalState(TalvimarkModelAccess* model, QObject* parent = nullptr);

    QString getDescription() const override;
};
