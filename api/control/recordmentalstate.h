#pragma once

#include "basementalstaterecord.h"

// Records the training file of one mental state (see BaseMentalStateRecord).
class RecordMentalState : public BaseMentalStateRecord
{
    Q_OBJECT
    Q_CLASSINFO("category", "Mental states")
public:
    explicit RecordMentalState(TalvimarkModelAccess* model, QObject* parent = nullptr);

    QString getDescription() const override;
};
