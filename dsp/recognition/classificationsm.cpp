/*
 * Counts, per state index, the vectors judged and the vectors correctly classified, and turns the
 * counts into rates and an acceptance test.
 */
#include "dsp/recognition/classificationsm.h"

void ClassificationSM::reset(int stateCount)
{
    // fill with a size also resizes; a negative count gives an empty tally.
    m_total.fill(0, qMax(stateCount, 0));
    m_correct.fill(0, qMax(stateCount, 0));
}

void ClassificationSM::add(int trueIndex, int result)
{
    // An unknown true state is ignored. A result of -1, or of any other state, counts as judged
    // but wrong.
    if (trueIndex < 0 || trueIndex >= m_total.size())
        return;
    ++m_total[trueIndex];
    if (result == trueIndex)
        ++m_correct[trueIndex];
}

double ClassificationSM::rate(int index) const
{
    const int total = m_total.value(index);
    return total > 0 ? double(m_correct.value(index)) / total : 0.0;
}

QVariantMap ClassificationSM::rates() const
{
    QVariantMap map;
    for (int i = 0; i < m_total.size(); ++i)
        map.insert(QStringLiteral("rate_%1").arg(i), rate(i));
    return map;
}

bool ClassificationSM::accepted(double threshold) const
{
    if (m_total.isEmpty())
        return false;
    for (int i = 0; i < m_total.size(); ++i)
        if (m_total[i] == 0 || rate(i) < threshold)
            return false;
    return true;
}
