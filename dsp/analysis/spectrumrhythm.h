#pragma once

#include <QString>

// A named frequency band of a spectrum analyzer. A bin of frequency f belongs to the band when
// low <= f < high (Hz).
struct SpectrumRhythm
{
    SpectrumRhythm() = default;
    SpectrumRhythm(const QString& rhythmName, float low, float high)
        : name(rhythmName), lowFrequency(low), highFrequency(high)
    {
    }

    QString name;
    float lowFrequency = 0.0f;  // Hz, inclusive
    float highFrequency = 0.0f; // Hz, exclusive
};
