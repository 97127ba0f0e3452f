#pragma once

#include "dsp/analysis/rhythmnormsample.h"
#include "dsp/analysis/standartrhythmsample.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

// Everything a record writes for one block of samples. The vectors are implicitly shared with
// the engine's own, so filling this costs no copy of the samples.
struct RecordBlock
{
    qint64 time = 0; // block time, ms since the epoch

    QVector<QVector<float>> filtered;   // montage channels after the filters (uV)
    QVector<QVector<float>> unfiltered; // montage channels before the filters (uV)

    // The spectrum frame this block completed, one spectrum per montage channel.
    bool newSpectrum = false;
    QVector<QVector<float>> spectrum;

    // The analysis values of the TMD frame: one rhythm sample and one quality (0..100) per
    // montage channel, the two indices when metered, the custom algorithms' last values.
    QVector<StandartRhythmSample> rhythms;
    QList<int> quality;
    bool meditationPresent = false;
    RhythmNormSample meditation;
    bool concentrationPresent = false;
    RhythmNormSample concentration;
    QMap<QString, double> customValues;
};
