/*
 * Publishes one index's sample per frame: endFrame folds the frame's partial values into the
 * normaliser, or, without any, restamps the held sample. In grab mode each result joins a bounded
 * history, which takeHistory hands over and empties.
 */
#include "core/metaindex.h"

MetaIndex::MetaIndex(const QString& name)
    : m_normalizer(0.0f, 100.0f, 0.0f, 100.0f, 1000, 0.0f, 100.0f, 10, 1000, 16, true), m_name(name)
{
}

void MetaIndex::endFrame(qint64 t, bool grab, int maxHistory)
{
    if (m_normalizer.partialValuesCount() == 0) {
        m_sample.timestamp = t;
        if (m_noDataSince < 0)
            m_noDataSince = t;
        // Example: with a gap that began at 5000, the level is zeroed from t 6001 on.
        if (t - m_noDataSince > kNoDataTimeoutMs)
            m_sample.smoothed = 0.0f;
    } else {
        m_noDataSince = -1;
        m_normalizer.addValueFromPartial(t);
        m_sample = m_normalizer.getLastSample();
    }
    m_sample.valid = true;
    if (grab && maxHistory > 0) {
        m_history.append(m_sample);
        if (m_history.size() > maxHistory)
            m_history.remove(0, m_history.size() - maxHistory);
    }
}

QVector<RhythmNormSample> MetaIndex::takeHistory()
{
    QVector<RhythmNormSample> out;
    out.swap(m_history);
    return out;
}

void MetaIndex::restart()
{
    m_sample = m_normalizer.getLastSample();
    m_noDataSince = -1;
}
