#pragma once

// The signal the record tests write: channel c, sample i at rate r. Deterministic, so that a
// reader of the files (also after the writer was killed) can tell every sample it should see.
#include "core/record/recordblock.h"
#include "core/record/recordsetup.h"

#include <cmath>

namespace recordtest {

inline float filteredValue(int c, qint64 i, int rate)
{
    return float(200.0 * std::sin(2.0 * M_PI * (3.0 + c) * double(i) / rate) + 7.0 * c);
}

// The unfiltered signal: the filtered one on an electrode offset, so that the two files differ.
inline float unfilteredValue(int c, qint64 i, int rate)
{
    return filteredValue(c, i, rate) + 1000.0f + 100.0f * c;
}

inline RecordSetup setup(int channels, int rate)
{
    RecordSetup s;
    s.deviceDescription = QStringLiteral("Generator 1.0");
    s.samplingRate = float(rate);
    for (int c = 0; c < channels; ++c) {
        s.channelNames << QStringLiteral("Ch%1").arg(c + 1);
        s.channelFilters << RecordSetup::ChannelFilters{0.5f + c, 40.0f, 50.0f};
    }
    s.hpf = 0.5f;
    s.lpf = 40.0f;
    s.bsf = 50.0f;
    s.bsf2 = 0.0f;
    s.hasSpectrumAnalyzers = true;
    s.spectrumFrequencyStep = 0.5f;
    s.spectrumWindowSeconds = 2.0f;
    s.spectrumStepSeconds = 0.5f;
    s.spectrumWindowPercent = 10.0f;
    s.customAlgorithmNames << QStringLiteral("AlphaRatio") << QStringLiteral("Beta-Theta");
    return s;
}

// Block number b of n samples per channel, starting at sample b * n. Every spectrumEvery-th block
// completes a spectrum frame of 8 bins per channel.
inline RecordBlock block(int channels, int rate, int n, qint64 b, qint64 startMs, int spectrumEvery = 4)
{
    RecordBlock r;
    const qint64 first = b * n;
    r.time = startMs + first * 1000 / rate;
    r.filtered.resize(channels);
    r.unfiltered.resize(channels);
    for (int c = 0; c < channels; ++c) {
        r.filtered[c].resize(n);
        r.unfiltered[c].resize(n);
        for (int i = 0; i < n; ++i) {
            r.filtered[c][i] = filteredValue(c, first + i, rate);
            r.unfiltered[c][i] = unfilteredValue(c, first + i, rate);
        }
        StandartRhythmSample s;
        s.alpha = 10.0f + c;
        s.beta = 20.0f + c;
        s.gamma = 5.0f + c;
        s.delta = 40.0f + c;
        s.theta = 25.0f + c;
        s.amplitude = 2.0f * (c + 1);
        s.timestamp = r.time;
        r.rhythms << s;
        r.quality << 50 + c;
    }
    r.newSpectrum = spectrumEvery > 0 && b % spectrumEvery == spectrumEvery - 1;
    if (r.newSpectrum) {
        r.spectrum.resize(channels);
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < 8; ++k)
                r.spectrum[c] << 0.25f * (k + 1) + c;
    }
    r.meditationPresent = true;
    r.meditation.smoothed = 61.5f;
    r.meditation.low = 1.25f;
    r.meditation.top = 3.5f;
    r.concentrationPresent = true;
    r.concentration.smoothed = 38.25f;
    r.concentration.low = 0.5f;
    r.concentration.top = 2.75f;
    r.customValues.insert(QStringLiteral("AlphaRatio"), 0.5 + double(b));
    r.customValues.insert(QStringLiteral("Beta-Theta"), -1.5);
    return r;
}

} // namespace recordtest
