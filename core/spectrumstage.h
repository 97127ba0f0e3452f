#pragma once

#include "core/deredodataresult.h"
#include "core/metaindex.h"
#include "core/timestampeddata.h"
#include "dsp/analysis/customalgorithmset.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class CustomBCIAlgorithm;
class SpectrumAnalyzer;

// The engine's analysis on top of the filtered samples: one spectrum analyzer per montage
// channel, the rhythm powers and signal quality of each completed frame, the meditation and
// concentration indices and the custom algorithms, with the histories the grab operations read.
//
// Not locked; the engine holds its mutex around every call. Owns the custom algorithms it is
// given and deletes them when they are removed (in the caller's thread, which must be the
// engine's: a formula's script engine belongs to the thread that evaluated it).
class SpectrumStage
{
public:
    enum Index { Meditation = 0, Concentration = 1 };

    SpectrumStage();
    ~SpectrumStage();
    SpectrumStage(const SpectrumStage&) = delete;
    SpectrumStage& operator=(const SpectrumStage&) = delete;

    // Rebuilds the analyzers, one per channel name, with the given settings; empties the rhythm
    // and quality state.
    void configure(const QStringList& channelNames, float rate, float windowSeconds, float stepSeconds,
                   float hammingPercent);
    // The same with the settings of the last configure().
    void rebuild(const QStringList& channelNames, float rate);
    void clear();

    // One block of filtered samples at time t (ms). Fills the spectrum part of the result;
    // returns true when a spectrum frame completed. storageMs bounds the kept spectrum frames,
    // maxIndexHistory the meta-index histories.
    bool process(const QVector<QVector<float>>& filtered, qint64 t, bool grab, qint64 storageMs,
                 int maxIndexHistory, DeredoDataResult& result);

    // Signal quality 0..100 from a channel's amplitude (square root of its total spectral power).
    static int qualityFromAmplitude(float amplitude);

    float frequencyStep() const { return m_frequencyStep; }
    float windowSeconds() const { return m_window; }
    float stepSeconds() const { return m_step; }
    float hammingPercent() const { return m_percent; }
    bool hasAnalyzers() const { return !m_analyzers.empty(); }
    QVector<float> frequencies() const;
    QVector<QVector<float>> lastSpectrum() const;
    QList<int> quality() const { return m_quality; }
    // Copies sharing no storage with the stage: readers in other threads keep them while the
    // engine writes its own in place (Qt decides that with a relaxed reference-count load, which
    // does not order the reader's last access before the engine's next write).
    QVector<StandartRhythmSample> lastRhythms() const { return unshared(m_lastRhythms); }
    QVector<TimestampedData> spectrumData() const { return unshared(m_spectrumData); }
    QVector<TimestampedData> takeSpectrumData();
    QVector<QVector<StandartRhythmSample>> takeRhythmHistory();

    MetaIndex* metaIndex(int index);
    void setMeditationRange(double low, double high);
    double meditationLow() const { return m_meditationLow; }
    double meditationHigh() const { return m_meditationHigh; }

    void addCustomAlgorithm(CustomBCIAlgorithm* algorithm);
    bool removeCustomAlgorithm(const QString& name);
    void clearCustomAlgorithms();
    QList<CustomBCIAlgorithm*> customAlgorithms() const;
    // The montage channel names the algorithms resolve their channels against.
    void setAlgorithmChannels(const QStringList& names) { m_custom.setDeviceChannels(names); }
    QMap<QString, double> customValues() const { return m_customValues; }
    // The last value of each algorithm in list order (0 before its first), kept up to date so
    // that every block's result shares it instead of building its own.
    QVector<double> customValueList() const { return m_customList; }
    // Runs the algorithms of the data kind on a block (before the spectrum step).
    void processCustomData(const QVector<QVector<float>>& filtered);

    static constexpr int kMaxRhythmHistory = 10000;

private:
    template <typename T> static QVector<T> unshared(const QVector<T>& v)
    {
        return QVector<T>(v.cbegin(), v.cend());
    }
    void processCustomSpectra();
    void refreshCustomList();
    void fillResult(DeredoDataResult& result) const;

    std::vector<std::unique_ptr<SpectrumAnalyzer>> m_analyzers;
    float m_frequencyStep = 0.0f;
    float m_window = 4.0f;
    float m_step = 0.2f;
    float m_percent = 50.0f;
    QVector<StandartRhythmSample> m_lastRhythms;
    QList<int> m_quality;
    QVector<QVector<StandartRhythmSample>> m_rhythmHistory;
    QVector<TimestampedData> m_spectrumData;
    MetaIndex m_indices[2];
    double m_meditationLow = 8.0;
    double m_meditationHigh = 14.0;
    CustomAlgorithmSet m_custom;
    QMap<QString, double> m_customValues;
    QVector<double> m_customList;
};
