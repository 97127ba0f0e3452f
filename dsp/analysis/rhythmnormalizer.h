#pragma once

#include "dsp/analysis/rhythmnormsample.h"

#include <QList>
#include <QVector>

// Maps an unbounded raw index value onto an adaptive 0..100 score.
//
// It keeps a history of raw values (clamped to >= 0, and to <= 100 when limited). The floor
// ("low") is the mean of the values below the mean of the last lowHistorySize values, the
// ceiling ("top") the mean of the values at or above the mean of the last topHistorySize values,
// each clamped to its [min, max]; the score is (v - low) * 100 / (top - low), kept >= 0 (and
// <= 100 when limited), and the published level is the integer mean of the last smoothingLength
// integer scores. All arithmetic is single precision, means accumulated term by term as
// sum(v_i / count), so that learned thresholds stored by earlier versions keep their meaning.
//
// Values can also be gathered as partial values (one per channel, say) and folded into one
// addValue() per output step with addValueFromPartial().
//
// Not thread-safe; one owner (the engine's data path).
class RhythmNormalizer
{
public:
    static constexpr int kMinHistorySize = 1;
    static constexpr int kMaxHistorySize = 100000;

    // Defaults are the engine's meta-index configuration.
    explicit RhythmNormalizer(float initialLow = 0.0f, float initialTop = 100.0f, float lowMin = 0.0f,
                              float lowMax = 100.0f, int lowHistorySize = 1000, float topMin = 0.0f,
                              float topMax = 100.0f, int topHistorySize = 10, int historySize = 1000,
                              int smoothingLength = 16, bool limitTo100 = true);

    // Reconfigures and forgets everything; the value history is seeded with historySize values
    // (one more when odd) alternating initialLow, initialTop.
    void init(float initialLow, float initialTop, float lowMin, float lowMax, int lowHistorySize,
              float topMin, float topMax, int topHistorySize, int historySize, int smoothingLength,
              bool limitTo100);

    // Returns the smoothed score.
    float addValue(float value, qint64 timestamp);

    void addPartialValue(float value) { m_partialValues.append(value); }
    // Feeds the mean of the partial values (and forgets them); false when there was none.
    bool addValueFromPartial(qint64 timestamp);
    void clearPartialValues() { m_partialValues.clear(); }
    int partialValuesCount() const { return m_partialValues.size(); }

    float getLow() const { return m_low; }
    float getTop() const { return m_top; }
    float getLastValue() const { return m_lastScore; } // last unsmoothed score
    RhythmNormSample getLastSample() const { return m_lastSample; }
    // One entry per addValue() since init(), at most the history size (the last ones): the floor,
    // the ceiling and the unsmoothed score.
    QList<float> getHistoryOfLow() const { return m_lowHistory; }
    QList<float> getHistoryOfTop() const { return m_topHistory; }
    QList<float> getHistoryOfValues() const { return m_scoreHistory; }
    // The clamped raw inputs the estimates are taken from (at most the history size).
    QList<float> getValueHistory() const { return m_values; }
    int getHistorySize() const { return m_historySize; }
    int getHistorySizeLow() const { return m_lowHistorySize; }
    int getHistorySizeTop() const { return m_topHistorySize; }
    int getSmoothingLength() const { return m_smoothingLength; }
    bool isLimitedTo100() const { return m_limitTo100; }

    // Each clamps to kMinHistorySize..kMaxHistorySize; a shorter history is trimmed at the next value.
    void setHistorySize(int size);
    void setHistorySizeLow(int size);
    void setHistorySizeTop(int size);
    void setLimitTo100(bool on) { m_limitTo100 = on; }

private:
    static int clampHistory(int size);
    // Mean of the values below (or, with atOrAbove, at or above) the mean of the last `count`
    // history values; false when none qualifies.
    bool partialMean(int count, bool atOrAbove, float* result) const;

    RhythmNormSample m_lastSample;
    QList<float> m_values;
    QList<float> m_lowHistory;
    QList<float> m_topHistory;
    QList<float> m_scoreHistory;
    int m_historySize = 1000;
    int m_lowHistorySize = 1000;
    int m_topHistorySize = 10;
    bool m_limitTo100 = true;
    float m_lastScore = 0.0f;
    int m_smoothingLength = 16;
    QVector<qint32> m_scores; // recent integer scores, oldest first
    float m_low = 0.0f;
    float m_top = 100.0f;
    float m_lowMin = 0.0f;
    float m_lowMax = 100.0f;
    float m_topMin = 0.0f;
    float m_topMax = 100.0f;
    QList<float> m_partialValues;
};
