/*
 * Turns one channels x samples window into a flat feature vector. configure() records the window
 * shape and sizes the work buffers; features() optionally unmixes the window, then writes each
 * output channel's spectrum bins into its own slice of the output.
 */
#include "dsp/recognition/portalpreprocessor.h"

PortalPreprocessor::PortalPreprocessor(float lowHz, float highHz, PortalMode mode, QObject* parent)
    : Preprocessor(parent), m_features(lowHz, highHz), m_mode(mode)
{
}

bool PortalPreprocessor::configure(int channels, int samples, double rate)
{
    // Zeroed first, so a failed configure() makes features() refuse every window.
    m_channels = m_samples = m_outputChannels = 0;
    if (channels < 1 || (hasUnmixing() && unmixing().cols() != channels) ||
        !m_features.configure(samples, rate))
        return false;
    m_channels = channels;
    m_samples = samples;
    // Taken from the base class, since the unmixing may change the number of channels.
    m_outputChannels = Preprocessor::outputChannels(channels);
    m_components.resize(m_outputChannels, samples);
    m_channel.resize(samples);
    return true;
}

bool PortalPreprocessor::features(const Eigen::MatrixXd& window, QVector<float>& out)
{
    if (m_channels == 0 || window.rows() != m_channels || window.cols() != m_samples)
        return false;
    const int bins = m_features.binsPerChannel();
    out.resize(featureLength());
    if (hasUnmixing())
        m_components.noalias() = unmixing() * window;
    else
        m_components = window;
    // Example: 4 output channels of 20 bins fill 80 values, channel 2 at 40..59.
    for (int c = 0; c < m_outputChannels; ++c) {
        // Copied because a row of a column-major matrix is strided, while channelFeatures() reads
        // a contiguous array.
        m_channel = m_components.row(c).transpose();
        m_features.channelFeatures(m_channel.data(), out.data() + c * bins);
    }
    // Non-finite values are passed on: the decompositions downstream refuse them with their
    // message instead of the training silently losing windows.
    return true;
}
