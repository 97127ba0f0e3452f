#pragma once

#include <QMetaType>
#include <QtGlobal>

// The five rhythm powers (percent of the spectrum) and the amplitude (square root of the total
// spectral power) of one channel in one spectrum frame. -1 means "no value".
struct StandartRhythmSample
{
    float alpha = -1.0f;
    float beta = -1.0f;
    float gamma = -1.0f;
    float delta = -1.0f;
    float theta = -1.0f;
    float amplitude = -1.0f;
    qint64 timestamp = 0; // milliseconds since the epoch
};

Q_DECLARE_METATYPE(StandartRhythmSample)
