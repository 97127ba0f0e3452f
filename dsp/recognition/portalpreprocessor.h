#pragma once

#include "dsp/recognition/preprocessor.h"
#include "dsp/recognition/spectrumfeatures.h"

#include <Eigen/Dense>

#include <QVector>

// The preprocessor of the mental-state pipeline: turns one window of channel samples into the
// feature vector of its band (the amplitudes of every output channel's bins side by side, see
// SpectrumFeatures), after the ICA unmixing when one was learned.
//
// The mode tells the processor how to read the vector: CanyonKnn as a whole, CanyonKnnIndepChan
// channel by channel (StateClassifier). Work buffers are sized by configure(), so windows of
// the configured shape allocate nothing.
class PortalPreprocessor : public Preprocessor
{
    Q_OBJECT
public:
    enum PortalMode { CanyonKnn = 0, CanyonKnnIndepChan = 1 };
    Q_ENUM(PortalMode)

    PortalPreprocessor(float lowHz, float highHz, PortalMode mode, QObject* parent = nullptr);

    float lowFrequency() const { return m_features.lowHz(); }
    float highFrequency() const { return m_features.highHz(); }
    PortalMode mode() const { return m_mode; }

    // For windows of channels x samples at rate Hz (after CalcICA, which may change the number
    // of output channels). False when the band holds no bin.
    bool configure(int channels, int samples, double rate);
    int featureLength() const { return m_outputChannels * m_features.binsPerChannel(); }
    int outputChannels() const { return m_outputChannels; }

    // window: channels x samples as configured. False (out untouched) for another shape.
    bool features(const Eigen::MatrixXd& window, QVector<float>& out);

private:
    SpectrumFeatures m_features;
    PortalMode m_mode;
    int m_channels = 0;
    int m_samples = 0;
    int m_outputChannels = 0;
    Eigen::MatrixXd m_components;
    Eigen::VectorXd m_channel;
};
