#pragma once

#include "basementalhistory.h"

class TalvimarkModelAccess;

// Takes the concentration scores collected in grab mode since the last call.
class ConcentrationHistory : public BaseMentalHistory
{
    Q_OBJECT
public:
    ConcentrationHistory(TalvimarkModelAccess* model, QObject* parent = nullptr,
                         HTWSCommandCategory* category = nullptr);

    QVector<RhythmNormSample> readHistory(DeredoCore* core) override;
    QString getDescription() const override;
};
