#pragma once

#include "dsp/analysis/rhythmnormalizer.h"

#include <QString>
#include <QVector>

// One of the engine's two mental-state indices (meditation, concentration): the normaliser that
// turns the per-frame raw values of its channels into a 0..100 level, the montage channels that
// feed it, and the history kept for the grab operations.
class MetaIndex
{
public:
    explicit MetaIndex(const QString& name = QString());

    QString name() const { return m_name; }
    RhythmNormalizer& normalizer() { return m_normalizer; }
    const RhythmNormalizer& normalizer() const { return m_normalizer; }

    void setChannels(const QVector<int>& channels) { m_channels = channels; }
    const QVector<int>& channels() const { return m_channels; }
    bool isMetered() const { return !m_channels.isEmpty(); }
    // After the normaliser was re-initialised: the published sample starts over.
    void restart();

    // Ends one spectrum frame at time t: folds the partial values of the frame into the
    // normaliser, or, when no channel contributed, keeps the level and drops it to 0 once no
    // data has arrived for longer than the timeout. In grab mode the resulting sample is kept
    // (at most maxHistory entries, oldest dropped).
    void endFrame(qint64 t, bool grab, int maxHistory);
    // The published sample of the last frame.
    RhythmNormSample currentSample() const { return m_sample; }
    QVector<RhythmNormSample> takeHistory();

    static constexpr int kNoDataTimeoutMs = 1000;

private:
    RhythmNormalizer m_normalizer;
    QVector<int> m_channels;
    QVector<RhythmNormSample> m_history;
    RhythmNormSample m_sample;
    qint64 m_noDataSince = -1;
    QString m_name;
};
