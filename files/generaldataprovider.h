#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVector>

// Random-access view of a recorded data set for offline viewers and data sources. Samples are
// channel-wise blocks (outer index channel, inner index sample) of single-precision values.
class GeneralDataProvider : public QObject
{
    Q_OBJECT
public:
    explicit GeneralDataProvider(QObject* parent = nullptr);
    ~GeneralDataProvider() override;

    virtual bool isValid() = 0;
    virtual float getSamplingRate() = 0;
    virtual float getDurationSeconds() = 0;
    virtual int getDurationSamples() = 0;
    virtual int getChannelCount() = 0;
    virtual QStringList getChannelNames() = 0;
    virtual QStringList getChannelTypes() = 0;
    // start sample = trunc(rate × start); end = trunc(rate × end) when end > 0, else to the end.
    virtual QVector<float> getSingleChannelDataSeconds(uint channel, double start, double end);
    virtual QVector<QVector<float>> getDataSeconds(double start, double end);
    // Samples start .. end-1; an end below 0 or beyond the data means the end of the data.
    virtual QVector<float> getSingleChannelDataSamples(uint channel, uint start, int end) = 0;
    virtual QVector<QVector<float>> getDataSamples(uint start, int end);
    // Marker time in seconds -> text.
    virtual QMap<double, QString> getMarkers() = 0;

protected:
    // Sample index of a time; negative or non-finite times give 0, huge ones the int range.
    int toSample(double seconds);
};
