#pragma once

#include "dsp/filters/abstractfilter.h"

#include <memory>
#include <vector>

// The ordered filters of one channel: high-pass, low-pass and up to two notches, each built only
// when its frequency is above 0. Every signal path that filters a channel (the engine, a montage
// channel, the EDF data provider's filtered copy, the console session, DataFilterTool) describes
// its chain with a Settings value and runs it through this one type, so the stages, their order
// and the notch width are written down in exactly one place per caller.
//
// A chain owns its filters, keeps one channel's state and is used by one thread at a time. It is
// movable but not copyable (filter state must never be shared by accident); build a second chain
// from settings() to get a fresh copy.
class FilterChain
{
public:
    // Which of the two Butterworth stages runs first. The engine and the data provider filter
    // high-pass first; a montage channel's stored filters run low-pass first.
    enum class Order { HighPassFirst, LowPassFirst };

    struct Settings
    {
        double sampleRate = 0.0;  // Hz; a chain at 0 Hz or less has no stages
        float highPassHz = 0.0f;  // 0 = off
        int highPassOrder = 4;
        float lowPassHz = 0.0f;   // 0 = off
        int lowPassOrder = 4;
        float notchHz = 0.0f;     // 0 = off
        float notch2Hz = 0.0f;    // 0 = off; always after the first notch
        float notchWidth = 1.0f;  // Hz, see NotchFilter
        Order order = Order::HighPassFirst;
        // Notches before the Butterworth stages instead of after them (DataFilterTool's order).
        bool notchFirst = false;

        bool operator==(const Settings& o) const;
        bool operator!=(const Settings& o) const { return !(*this == o); }
    };

    FilterChain() = default;
    explicit FilterChain(const Settings& settings);
    FilterChain(FilterChain&&) noexcept = default;
    FilterChain& operator=(FilterChain&&) noexcept = default;
    FilterChain(const FilterChain&) = delete;
    FilterChain& operator=(const FilterChain&) = delete;
    ~FilterChain();

    // Drops the current filters (and their state) and builds the stages of `settings`.
    void rebuild(const Settings& settings);
    void clear();
    // Clears every filter's state; the stages stay.
    void reset();

    const Settings& settings() const { return m_settings; }
    bool isEmpty() const { return m_filters.empty(); }
    int size() const { return int(m_filters.size()); }
    AbstractFilter* filter(int i) const { return m_filters.at(size_t(i)).get(); }

    // In place, every stage over the whole block in chain order; nothing for count <= 0.
    void process(float* data, int count);
    float process(float x);

private:
    Settings m_settings;
    std::vector<std::unique_ptr<AbstractFilter>> m_filters;
};
