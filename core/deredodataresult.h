#pragma once

#include "dsp/analysis/rhythmnormsample.h"
#include "dsp/analysis/standartrhythmsample.h"

#include <QList>
#include <QMetaType>
#include <QVector>

// What the engine reports for one block of samples. Copied by value across threads (queued
// newDeredoDataResult), so it only holds values.
struct DeredoDataResult
{
    QVector<QVector<float>> filtered;      // this block's filtered samples per montage channel
    QList<int> signalQuality;              // per montage channel, 0..100, as last computed
    qint64 timestamp = 0;                  // ms since the epoch; 0 for an empty result
    QVector<StandartRhythmSample> rhythms; // per montage channel, from the last spectrum frame
    bool newSpectrum = false;              // this block completed a spectrum frame
    QVector<double> customValues;          // last value of each custom algorithm, in list order
    bool meditationPresent = false;
    RhythmNormSample meditation;
    bool concentrationPresent = false;
    RhythmNormSample concentration;
};

Q_DECLARE_METATYPE(DeredoDataResult)
