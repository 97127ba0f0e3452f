#pragma once

#include "dsp/analysis/custombcialgorithm.h"

#include <QList>

#include <memory>

// Share (percent) of a frequency band in the spectra of chosen channels.
//
// Channels text: comma-separated items, each a decimal channel index or a montage channel name
// (exact, first match in the algorithm's device channels, see setDeviceChannels(); names stay
// unresolved until those are given); other items are ignored, indexes without a spectrum are
// skipped, and an empty text means every channel. Per channel: the sum of the amplitudes of bins
// with low <= f <= high (both inclusive, f = k * frequencyStep) times 100 over the sum of all
// amplitudes (channels with a zero total give no value). The channel values are combined by the
// mode: maximum, minimum or mean; 0 when no channel gave a value.
class CustomRhythmAlgorithm : public CustomBCIAlgorithm
{
    Q_OBJECT
public:
    enum Mode {
        ModeMaximum = 0,
        ModeMinimum = 1,
        ModeAverage = 2,
    };

    CustomRhythmAlgorithm(const QString& name, const QString& color, double low, double high,
                          const QString& channels, int mode = ModeAverage, QObject* parent = nullptr);
    ~CustomRhythmAlgorithm() override;

    // Reads the JSON form {"type": "Rhythm", "name", "color", "frequencyLow", "frequencyHigh",
    // "channels", "mode", optional "hidden"}. Returns nothing unless the text is a non-empty
    // object of type "Rhythm" with non-empty name and channels and frequencyLow < frequencyHigh.
    // A missing or empty colour gives "#F00"; "hidden" (any value) hides it from control.
    static std::unique_ptr<CustomRhythmAlgorithm> fromJson(const QString& json);
    // "Max..." gives ModeMaximum, "Min..." ModeMinimum (case ignored), anything else ModeAverage.
    static int modeFromText(const QString& text);

    QString name() const override { return m_name; }
    QString color() const override { return m_color; }
    CustomBCIAlgorithm_DataType dataType() const override { return DataType_Spectrum; }
    void updateChannelInfo() override;

    double lowFrequency() const { return m_low; }
    double highFrequency() const { return m_high; }
    QString channels() const { return m_channels; }
    QList<int> channelIndexes() const { return m_channelIndexes; }
    int mode() const { return m_mode; }

protected:
    double internalProcessSpectrum(QVector<QVector<float>>& spectra, float frequencyStep) override;

private:
    QString m_name;
    double m_low;
    double m_high;
    QString m_color;
    QString m_channels;
    QList<int> m_channelIndexes;
    int m_mode;
};
