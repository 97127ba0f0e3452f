/*
 * Computes the band-limited amplitude spectrum. configure() sizes the FFT to the next power of two
 * and picks the bin range. amplitudes() transforms the mean-removed scratch buffer that
 * channelFeatures() fills.
 */
#include "dsp/recognition/spectrumfeatures.h"

#include <cmath>

SpectrumFeatures::SpectrumFeatures(float lowHz, float highHz) : m_low(lowHz), m_high(highHz) {}

bool SpectrumFeatures::configure(int samplesPerChannel, double rate)
{
    m_samples = 0;
    m_firstBin = m_lastBin = 0;
    if (samplesPerChannel < 2 || !(rate > 0) || samplesPerChannel > (1 << 24))
        return false;
    // For example, 500 samples pad to m = 512.
    int m = 1;
    while (m < samplesPerChannel)
        m <<= 1;
    if (m_fft.size() != m)
        m_fft.setSize(m);
    // Zeroed once here. channelFeatures() writes only the first m_samples entries, so the rest
    // stays as zero padding.
    m_work.assign(size_t(m), 0.0f);
    m_samples = samplesPerChannel;
    // Bins k with low <= k rate / m < high, never beyond the Nyquist bin.
    const int nyquist = m / 2;
    // At rate 256 and m = 512, low 1 Hz gives first bin ceil(2) = 2, and high 45 Hz stops the loop
    // at bin 90, which leaves bins 2 to 89.
    m_firstBin = std::min(nyquist + 1, std::max(0, int(std::ceil(double(m_low) * m / rate))));
    m_lastBin = m_firstBin;
    while (m_lastBin <= nyquist && double(m_lastBin) * rate / m < double(m_high))
        ++m_lastBin;
    return m_lastBin > m_firstBin;
}

void SpectrumFeatures::amplitudes(float* out)
{
    m_fft.transformReal(m_work.data(), m_samples);
    const float* re = m_fft.real();
    const float* im = m_fft.imag();
    // Divides by the unpadded sample count, so padding does not lower the amplitudes.
    const float scale = 2.0f / float(m_samples);
    for (int k = m_firstBin; k < m_lastBin; ++k)
        *out++ = scale * std::sqrt(re[k] * re[k] + im[k] * im[k]);
}
