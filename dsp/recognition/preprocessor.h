#pragma once

#include "dsp/recognition/fastica.h"

#include <Eigen/Dense>

#include <QObject>
#include <QVector>

#include <atomic>

// The first stage of the recognition pipeline: learns an unmixing of the channels into
// independent components (FastICA) from a buffer of training samples, and applies it.
//
// CollectICABuffer() gathers blocks (at most MaxIcaSeconds of them, enough for a stable
// unmixing of a few channels and bounded in cost); CalcICA() runs FastICA on them. When FastICA
// gives up ("Too many failures to converge") the channels are used as they are, which the
// classifier handles as well, only without the separation. Both are called by the training run
// in its own thread; CalcICA() throws DeredoException when the buffer cannot be decomposed.
class Preprocessor : public QObject
{
    Q_OBJECT
public:
    static constexpr double MaxIcaSeconds = 60.0;

    explicit Preprocessor(QObject* parent = nullptr);
    ~Preprocessor() override;

    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }
    void setIcaRate(double rate) { m_icaRate = rate; }
    void clearIca();
    // Installs a learned unmixing (channels to components) for classification outside training.
    void setUnmixing(const Eigen::MatrixXd& unmixing) { m_unmixing = unmixing; }
    bool hasUnmixing() const { return m_unmixing.size() > 0; }
    const Eigen::MatrixXd& unmixing() const { return m_unmixing; }
    // Channels after the unmixing (the input channels when there is none).
    int outputChannels(int inputChannels) const
    {
        return hasUnmixing() ? int(m_unmixing.rows()) : inputChannels;
    }
    int icaBufferSamples() const { return m_icaBuffer.isEmpty() ? 0 : m_icaBuffer.first().size(); }

signals:
    void ICACalculated();
    void ICATrained();

public slots:
    void CollectICABuffer(QVector<QVector<float>>& block);
    void CalcICA();

protected:
    const std::atomic_bool* m_cancel = nullptr;

private:
    QVector<QVector<float>> m_icaBuffer;
    double m_icaRate = 0;
    Eigen::MatrixXd m_unmixing;
};
