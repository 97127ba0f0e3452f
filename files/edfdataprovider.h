#pragma once

#include "files/generaldataprovider.h"

#include <QMap>
#include <QString>

#include <memory>

class EDFReader;

// GeneralDataProvider on an EDF/BDF file. applyFilters() makes a filtered, amplified copy of
// the file beside it ("<file>.temp.<suffix>") and serves data from it; saveChanges() makes the
// copy permanent, replacing the source atomically (the source survives any failure).
class EDFDataProvider : public GeneralDataProvider
{
    Q_OBJECT
public:
    explicit EDFDataProvider(const QString& path, QObject* parent = nullptr);
    ~EDFDataProvider() override;

    bool isValid() override;
    float getSamplingRate() override;
    float getDurationSeconds() override;
    int getDurationSamples() override;
    int getChannelCount() override;
    QStringList getChannelNames() override;
    QStringList getChannelTypes() override;
    QVector<float> getSingleChannelDataSamples(uint channel, uint start, int end) override;
    // One pass over the file for all channels.
    QVector<QVector<float>> getDataSamples(uint start, int end) override;
    QMap<double, QString> getMarkers() override;

    // Frequencies in Hz (0 = off) and a gain; all off and gain 1 serve the source again. False
    // when the filtered copy could not be made (a rate other than whole hertz, a dimension other
    // than microvolts, a read or write failure): then the settings return to all off, and
    // isFiltered() is false, as the source is served unfiltered.
    bool applyFilters(double highPass, double lowPass, double bandStop, double gain);
    bool isFiltered() const;
    QMap<QString, float> getPrefilters() const;
    void closeFile();
    bool reopenFile();
    // Makes the filtered copy permanent at path (empty: over the source). False, with the
    // source untouched, when there is no copy or anything fails.
    bool saveChanges(const QString& path);
    QString path() const { return m_path; }
    QString filteredPath() const { return m_copyPath; }

private:
    EDFReader* activeReader() const;
    void dropCopy();
    bool makeCopy();

    std::unique_ptr<EDFReader> m_source;
    std::unique_ptr<EDFReader> m_copy;
    bool m_valid = false;
    QString m_path;
    QString m_copyPath;
    double m_lowPass = 0;
    double m_highPass = 0;
    double m_bandStop = 0;
    double m_gain = 1.0;
};
