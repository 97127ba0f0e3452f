/*
 * Builds a fresh FilterChain with a 1 Hz wide notch first, then fourth-order low-pass and
 * high-pass, and runs it once over the data.
 */
#include "dsp/filters/datafiltertool.h"

#include "dsp/filters/filterchain.h"

QVector<float> DataFilterTool::process(const QVector<float>& data, double sampleRate, float lowPassHz,
                                       float highPassHz, float notchHz)
{
    FilterChain::Settings s;
    s.sampleRate = sampleRate;
    s.notchHz = notchHz;
    s.notchWidth = 1.0f;
    s.notchFirst = true;
    s.lowPassHz = lowPassHz;
    s.lowPassOrder = 4;
    s.highPassHz = highPassHz;
    s.highPassOrder = 4;
    s.order = FilterChain::Order::LowPassFirst;
    FilterChain chain(s);

    // Filters a copy, so the caller's vector is left unchanged.
    QVector<float> result = data;
    chain.process(result.data(), result.size());
    return result;
}
