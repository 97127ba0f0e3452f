#pragma once

#include <QMetaType>
#include <QtGlobal>

// One result of a RhythmNormalizer: the clamped raw input, the floor and ceiling it was mapped
// between and the smoothed 0..100 score. -1 means "not set". The normalizer never sets `valid`;
// the engine uses it to mark samples it has published.
struct RhythmNormSample
{
    float value = -1.0f;
    float low = -1.0f;
    float top = -1.0f;
    float smoothed = -1.0f;
    bool valid = false;
    qint64 timestamp = 0; // milliseconds since the epoch
};

Q_DECLARE_METATYPE(RhythmNormSample)
