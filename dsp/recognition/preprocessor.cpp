/*
 * Base of the preprocessors, holding the ICA state. CollectICABuffer() appends raw blocks per
 * channel up to a time limit, and CalcICA() runs FastIca on that buffer. On convergence CalcICA()
 * keeps the unmixing matrix that the derived classes apply to each window.
 */
#include "dsp/recognition/preprocessor.h"

#include <QDebug>

Preprocessor::Preprocessor(QObject* parent) : QObject(parent) {}

Preprocessor::~Preprocessor() = default;

void Preprocessor::clearIca()
{
    m_icaBuffer.clear();
    m_unmixing.resize(0, 0);
}

void Preprocessor::CollectICABuffer(QVector<QVector<float>>& block)
{
    if (block.isEmpty())
        return;
    // The first non-empty block fixes the channel count of the buffer.
    if (m_icaBuffer.isEmpty())
        m_icaBuffer.resize(block.size());
    if (block.size() != m_icaBuffer.size())
        return; // a block of another device shape cannot join the buffer
    const int limit = m_icaRate > 0 ? int(MaxIcaSeconds * m_icaRate) : INT_MAX;
    // The first channel's length stands for all of them, since each append adds the same slice to
    // every channel.
    const int room = limit - m_icaBuffer.first().size();
    if (room <= 0)
        return;
    for (int c = 0; c < block.size(); ++c)
        m_icaBuffer[c] += block[c].mid(0, room);
}

void Preprocessor::CalcICA()
{
    // Cleared first, so a run without convergence leaves the channels unmixed.
    m_unmixing.resize(0, 0);
    const int channels = m_icaBuffer.size();
    const int samples = icaBufferSamples();
    Eigen::MatrixXd data(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            data(c, i) = m_icaBuffer[c][i];
    FastIca ica;
    ica.setCancelFlag(m_cancel);
    const FastIca::Outcome outcome = ica.run(data);
    // Only convergence emits ICATrained; TooManyFailures emits ICACalculated alone, and any other
    // outcome emits nothing.
    if (outcome == FastIca::Outcome::Converged) {
        m_unmixing = ica.unmixing();
        emit ICACalculated();
        emit ICATrained();
    } else if (outcome == FastIca::Outcome::TooManyFailures) {
        qDebug() << "ICA did not converge, the channels are used without unmixing";
        emit ICACalculated();
    }
}
