#pragma once

#include "dsp/analysis/standartrhythmsample.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

enum CustomBCIAlgorithm_DataType {
    DataType_Data = 0,
    DataType_Spectrum = 1,
    DataType_Rhythms = 2,
};

// Base of the user-definable algorithms the engine evaluates on every spectrum frame. The engine
// calls the process* function of every algorithm; each forwards to its internal hook only when
// the algorithm consumes that kind of data and otherwise answers 0.
//
// Each algorithm resolves channel names against the montage channel names of its own engine
// (DeviceChannels). Several engines run with different montages at once, so the list is not
// class-wide: the engine's CustomAlgorithmSet hands its list to every algorithm it holds and
// again after each montage change. An algorithm is used from its engine's thread only.
class CustomBCIAlgorithm : public QObject
{
    Q_OBJECT
public:
    explicit CustomBCIAlgorithm(QObject* parent = nullptr);
    ~CustomBCIAlgorithm() override;

    virtual QString name() const = 0;
    virtual QString color() const = 0;
    virtual CustomBCIAlgorithm_DataType dataType() const = 0;
    // Re-resolves channel names after a montage change.
    virtual void updateChannelInfo() {}

    double processData(QVector<QVector<float>>& data);
    double processSpectrumData(QVector<QVector<float>>& spectra, float frequencyStep);
    double processRhythms(QVector<StandartRhythmSample>& rhythms);

    // Results are clamped to [min, max] only when max > min; the defaults (0, -1) disable it.
    void setMinMax(double min, double max);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setVisibleToControl(bool visible) { m_visibleToControl = visible; }
    bool visibleToControl() const { return m_visibleToControl; }

    // Stores the montage channel names and re-resolves (updateChannelInfo()).
    void setDeviceChannels(const QStringList& channels);
    QStringList deviceChannels() const { return m_deviceChannels; }

protected:
    virtual double internalProcessData(QVector<QVector<float>>& data);
    virtual double internalProcessSpectrum(QVector<QVector<float>>& spectra, float frequencyStep);
    virtual double internalProcessRhythms(QVector<StandartRhythmSample>& rhythms);

private:
    QStringList m_deviceChannels;
    bool m_visibleToControl = true;
    double m_maximum = -1.0;
    double m_minimum = 0.0;
};
