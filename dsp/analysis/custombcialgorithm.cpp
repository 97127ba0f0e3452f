/*
 * Dispatches each kind of input to the matching internal hook according to dataType(), and stores
 * the clamping bounds and the channel names. Each hook defaults to 0, so a subclass overrides only
 * the hook for its own data type and the other process calls answer 0.
 */
#include "dsp/analysis/custombcialgorithm.h"

CustomBCIAlgorithm::CustomBCIAlgorithm(QObject* parent) : QObject(parent) {}

CustomBCIAlgorithm::~CustomBCIAlgorithm() = default;

double CustomBCIAlgorithm::processData(QVector<QVector<float>>& data)
{
    return dataType() == DataType_Data ? internalProcessData(data) : 0.0;
}

double CustomBCIAlgorithm::processSpectrumData(QVector<QVector<float>>& spectra, float frequencyStep)
{
    return dataType() == DataType_Spectrum ? internalProcessSpectrum(spectra, frequencyStep) : 0.0;
}

double CustomBCIAlgorithm::processRhythms(QVector<StandartRhythmSample>& rhythms)
{
    return dataType() == DataType_Rhythms ? internalProcessRhythms(rhythms) : 0.0;
}

void CustomBCIAlgorithm::setMinMax(double min, double max)
{
    m_minimum = min;
    m_maximum = max;
}

void CustomBCIAlgorithm::setDeviceChannels(const QStringList& channels)
{
    m_deviceChannels = channels;
    // The virtual hook runs after the store, so a subclass reads the new list through
    // deviceChannels() inside updateChannelInfo().
    updateChannelInfo();
}

double CustomBCIAlgorithm::internalProcessData(QVector<QVector<float>>&)
{
    return 0.0;
}

double CustomBCIAlgorithm::internalProcessSpectrum(QVector<QVector<float>>&, float)
{
    return 0.0;
}

double CustomBCIAlgorithm::internalProcessRhythms(QVector<StandartRhythmSample>&)
{
    return 0.0;
}
