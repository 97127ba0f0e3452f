/*
 * Fills in the non-abstract parts of the provider. Time-based requests are turned into sample
 * indices by toSample and passed on to the sample-based virtuals. Whole-block reads are built one
 * channel at a time.
 */
#include "files/generaldataprovider.h"

#include <cmath>
#include <limits>

GeneralDataProvider::GeneralDataProvider(QObject* parent) : QObject(parent) {}

GeneralDataProvider::~GeneralDataProvider() = default;

int GeneralDataProvider::toSample(double seconds)
{
    // The product is truncated, not rounded. At 250 Hz, 1.999 s gives 499.75, so the index is 499.
    const double s = std::trunc(double(getSamplingRate()) * seconds);
    if (!std::isfinite(s) || s < 0)
        return 0;
    if (s > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(s);
}

QVector<float> GeneralDataProvider::getSingleChannelDataSeconds(uint channel, double start, double end)
{
    // An end of 0 or less becomes -1, which getSingleChannelDataSamples treats as the end of the
    // data. An end of 0 therefore reads everything, not nothing.
    const int endSample = end > 0 ? toSample(end) : -1;
    return getSingleChannelDataSamples(channel, uint(toSample(start)), endSample);
}

QVector<QVector<float>> GeneralDataProvider::getDataSeconds(double start, double end)
{
    const int endSample = end > 0 ? toSample(end) : -1;
    return getDataSamples(uint(toSample(start)), endSample);
}

QVector<QVector<float>> GeneralDataProvider::getDataSamples(uint start, int end)
{
    QVector<QVector<float>> block;
    const int n = getChannelCount();
    block.reserve(n);
    for (int c = 0; c < n; ++c)
        block.append(getSingleChannelDataSamples(uint(c), start, end));
    return block;
}
