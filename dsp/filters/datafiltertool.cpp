#include "dsp/filters/datafiltertool.h"

#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/notchfilter.h"

#include <memory>
#include <vector>

QVector<float> DataFilterTool::process(const QVector<float>& data, double sampleRate, float lowPassHz,
                                       float highPassHz, float notchHz)
{
    std::vector<std::unique_ptr<AbstractFilter>> filters;
    if (notchHz > 0.0f)
        filters.emplace_back(new NotchFilter(float(sampleRate), notchHz, 1.0f));
    if (lowPassHz > 0.0f)
        filters.emplace_back(
            new ButterworthFilter(AbstractFilter::LowPass, 4, float(sampleRate), lowPassHz, lowPassHz));
    if (highPassHz > 0.0f)
        filters.emplace_back(
            new ButterworthFilter(AbstractFilter::HighPass, 4, float(sampleRate), highPassHz, highPassHz));

    QVector<float> result = data;
    for (auto& f : filters)
        f->Process(&result, -1);
    return result;
}
