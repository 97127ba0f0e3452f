/*
 * Turns a Settings value into an ordered list of owned notch and Butterworth filters and runs
 * samples through them in list order. rebuild and clear drop the filters together with their
 * state, while reset keeps the filters and zeroes their state; rebuild stores the settings even
 * when the rate leaves the chain empty.
 */
#include "dsp/filters/filterchain.h"

#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/notchfilter.h"

bool FilterChain::Settings::operator==(const Settings& o) const
{
    // Every field takes part, so two equal Settings build the same stages in the same order.
    return sampleRate == o.sampleRate && highPassHz == o.highPassHz && highPassOrder == o.highPassOrder
        && lowPassHz == o.lowPassHz && lowPassOrder == o.lowPassOrder && notchHz == o.notchHz
        && notch2Hz == o.notch2Hz && notchWidth == o.notchWidth && order == o.order
        && notchFirst == o.notchFirst;
}

FilterChain::FilterChain(const Settings& settings)
{
    rebuild(settings);
}

FilterChain::~FilterChain() = default;

void FilterChain::clear()
{
    m_filters.clear();
}

void FilterChain::rebuild(const Settings& s)
{
    m_settings = s;
    m_filters.clear();
    // A rate of 0, below 0 or NaN builds no stages, so the chain passes samples through.
    if (!(s.sampleRate > 0.0))
        return;
    const float rate = float(s.sampleRate);

    auto addNotches = [&] {
        if (s.notchHz > 0.0f)
            m_filters.emplace_back(new NotchFilter(rate, s.notchHz, s.notchWidth));
        if (s.notch2Hz > 0.0f)
            m_filters.emplace_back(new NotchFilter(rate, s.notch2Hz, s.notchWidth));
    };
    auto addHighPass = [&] {
        if (s.highPassHz > 0.0f)
            m_filters.emplace_back(new ButterworthFilter(AbstractFilter::HighPass, s.highPassOrder, rate,
                                                         s.highPassHz, s.highPassHz));
    };
    auto addLowPass = [&] {
        if (s.lowPassHz > 0.0f)
            m_filters.emplace_back(new ButterworthFilter(AbstractFilter::LowPass, s.lowPassOrder, rate,
                                                         s.lowPassHz, s.lowPassHz));
    };

    // With every frequency above 0, notchFirst with LowPassFirst gives notch, notch2, low-pass,
    // high-pass; the defaults give high-pass, low-pass, then the notches.
    if (s.notchFirst)
        addNotches();
    if (s.order == Order::HighPassFirst) {
        addHighPass();
        addLowPass();
    } else {
        addLowPass();
        addHighPass();
    }
    if (!s.notchFirst)
        addNotches();
}

void FilterChain::reset()
{
    for (auto& f : m_filters)
        f->Reset();
}

void FilterChain::process(float* data, int count)
{
    if (count <= 0)
        return;
    for (auto& f : m_filters)
        f->Process(data, count);
}

float FilterChain::process(float x)
{
    for (auto& f : m_filters)
        x = f->InternalProcess(x);
    return x;
}
