#pragma once

#include <QVector>

// Filters a whole vector in one call with fresh filters: notch, then fourth-order low-pass, then
// fourth-order high-pass; a frequency of 0 or less switches its stage off. The input is unchanged.
class DataFilterTool
{
public:
    static QVector<float> process(const QVector<float>& data, double sampleRate, float lowPassHz,
                                  float highPassHz, float notchHz);
};
