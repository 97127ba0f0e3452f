#include "dsp/analysis/rhythmnormalizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

RhythmNormalizer::RhythmNormalizer(float initialLow, float initialTop, float lowMin, float lowMax,
                                   int lowHistorySize, float topMin, float topMax, int topHistorySize,
                                   int historySize, int smoothingLength, bool limitTo100)
{
    init(initialLow, initialTop, lowMin, lowMax, lowHistorySize, topMin, topMax, topHistorySize, historySize,
         smoothingLength, limitTo100);
}

int RhythmNormalizer::clampHistory(int size)
{
    return std::min(std::max(size, kMinHistorySize), kMaxHistorySize);
}

void RhythmNormalizer::init(float initialLow, float initialTop, float lowMin, float lowMax,
                            int lowHistorySize, float topMin, float topMax, int topHistorySize,
                            int historySize, int smoothingLength, bool limitTo100)
{
    // History sizes come from settings; they get the setters' limits so that a zero or a huge
    // value cannot divide by zero or allocate without bound.
    m_lowMin = lowMin;
    m_lowMax = lowMax;
    m_topMin = topMin;
    m_topMax = topMax;
    m_lowHistorySize = clampHistory(lowHistorySize);
    m_topHistorySize = clampHistory(topHistorySize);
    m_historySize = clampHistory(historySize);
    m_smoothingLength = std::max(1, smoothingLength);
    m_limitTo100 = limitTo100;
    m_low = std::max(initialLow, lowMin);
    m_top = std::max(initialTop, topMin);
    m_lastScore = 0.0f;
    m_lastSample = RhythmNormSample();

    m_values.clear();
    m_lowHistory.clear();
    m_topHistory.clear();
    m_scoreHistory.clear();
    m_scores.clear();
    m_partialValues.clear();

    const int pairs = (m_historySize + 1) / 2;
    m_values.reserve(2 * pairs + 1);
    for (int i = 0; i < pairs; ++i) {
        m_values.append(initialLow);
        m_values.append(initialTop);
    }
    m_scores.reserve(m_smoothingLength + 1);
}

void RhythmNormalizer::setHistorySize(int size)
{
    m_historySize = clampHistory(size);
}

void RhythmNormalizer::setHistorySizeLow(int size)
{
    m_lowHistorySize = clampHistory(size);
}

void RhythmNormalizer::setHistorySizeTop(int size)
{
    m_topHistorySize = clampHistory(size);
}

bool RhythmNormalizer::partialMean(int count, bool atOrAbove, float* result) const
{
    const int n = m_values.size();
    if (count > n || count < 1)
        return false;
    const int first = n - count;
    const float divisor = static_cast<float>(count);
    float mean = 0.0f;
    for (int i = first; i < n; ++i)
        mean += m_values[i] / divisor;
    float sum = 0.0f;
    int selected = 0;
    for (int i = first; i < n; ++i) {
        const float v = m_values[i];
        if (atOrAbove ? v >= mean : v < mean) {
            sum += v;
            ++selected;
        }
    }
    if (selected == 0)
        return false;
    *result = sum / static_cast<float>(selected);
    return true;
}

float RhythmNormalizer::addValue(float value, qint64 timestamp)
{
    // NaN would poison every later mean of the history; it counts as "no activity" (0).
    float v = value > 0.0f ? value : 0.0f;
    if (m_limitTo100)
        v = std::min(v, 100.0f);

    m_values.append(v);
    while (m_values.size() > m_historySize)
        m_values.removeFirst();

    float estimate = 0.0f;
    if (partialMean(m_lowHistorySize, false, &estimate))
        m_low = std::min(std::max(estimate, m_lowMin), m_lowMax);
    if (partialMean(m_topHistorySize, true, &estimate))
        m_top = std::min(std::max(estimate, m_topMin), m_topMax);
    if (m_top <= m_low)
        m_top = m_low + 0.01f;

    float score = (v - m_low) * 100.0f / (m_top - m_low);
    if (m_limitTo100 && score > 100.0f)
        score = 100.0f;
    if (!(score >= 0.0f))
        score = 0.0f;

    // The histories cover the same last values as the value history: kept whole, they grew by
    // three entries a frame for as long as the engine ran (about 1 MiB an hour per engine).
    for (QList<float>* history : {&m_lowHistory, &m_topHistory, &m_scoreHistory}) {
        while (history->size() >= m_historySize)
            history->removeFirst();
    }
    m_lowHistory.append(m_low);
    m_topHistory.append(m_top);
    m_scoreHistory.append(score);
    m_lastScore = score;

    // Scores are finite here unless the limit is off and the input is huge; keep the integer
    // conversion defined in that case.
    const float bounded = std::min(score, static_cast<float>(std::numeric_limits<qint32>::max() / 2));
    m_scores.append(static_cast<qint32>(bounded));
    if (m_scores.size() > m_smoothingLength)
        m_scores.remove(0, m_scores.size() - m_smoothingLength);
    qint64 sum = 0;
    for (qint32 s : qAsConst(m_scores))
        sum += s;
    const float smoothed = static_cast<float>(sum / m_scores.size());

    m_lastSample.value = v;
    m_lastSample.low = m_low;
    m_lastSample.top = m_top;
    m_lastSample.smoothed = smoothed;
    m_lastSample.timestamp = timestamp;
    return smoothed;
}

bool RhythmNormalizer::addValueFromPartial(qint64 timestamp)
{
    if (m_partialValues.isEmpty())
        return false;
    float sum = 0.0f;
    for (float p : qAsConst(m_partialValues))
        sum += p;
    const float mean = sum / static_cast<float>(m_partialValues.size());
    m_partialValues.clear();
    addValue(mean, timestamp);
    return true;
}
