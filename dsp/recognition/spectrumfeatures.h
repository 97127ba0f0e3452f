#pragma once

#include "dsp/analysis/radix2fft.h"

#include <vector>

// The spectral feature vector of one window of samples: for each channel in order, the mean is
// removed, the samples are zero-padded to the next power of two M and transformed (no taper),
// and the amplitudes 2 |X[k]| / N (N the number of samples, so a sine of amplitude A gives about
// A at its bin) of the bins with low <= k rate / M < high are appended.
//
// The FFT and scratch buffers are kept between windows, so a window of the same length
// allocates nothing. Not thread-safe: one instance per pipeline.
class SpectrumFeatures
{
public:
    SpectrumFeatures(float lowHz, float highHz);

    // Prepares for windows of samplesPerChannel samples at rate Hz; false when the pair gives no
    // bin in the band.
    bool configure(int samplesPerChannel, double rate);
    int binsPerChannel() const { return m_lastBin - m_firstBin; }
    int firstBin() const { return m_firstBin; }
    int fftSize() const { return m_fft.size(); }
    float lowHz() const { return m_low; }
    float highHz() const { return m_high; }

    // Appends the features of one channel's samples (configure()d length) to out, which must
    // hold binsPerChannel() more values from offset.
    template <typename Sample> void channelFeatures(const Sample* samples, float* out)
    {
        double mean = 0;
        for (int i = 0; i < m_samples; ++i)
            mean += double(samples[i]);
        mean /= m_samples;
        for (int i = 0; i < m_samples; ++i)
            m_work[size_t(i)] = float(double(samples[i]) - mean);
        amplitudes(out);
    }

private:
    void amplitudes(float* out);

    float m_low;
    float m_high;
    int m_samples = 0;
    int m_firstBin = 0;
    int m_lastBin = 0;
    Radix2Fft m_fft;
    std::vector<float> m_work;
};
