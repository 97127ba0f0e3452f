#pragma once

#include "basementalhistory.h"

class TalvimarkModelAccess;

// Takes the meditation scores collected in grab mode since the last call.
class MeditationHistory : public BaseMentalHistory
{
    Q_OBJECT
public:
    MeditationHistory(TalvimarkModelAccess* model, QObject* parent = nullptr,
                      HTWSCommandCategory* category = nullptr);

    QVector<RhythmNormSample> readHistory(DeredoCore* core) override;
    QString getDescription() const override;
};
