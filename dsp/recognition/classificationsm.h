#pragma once

#include <QVariantMap>
#include <QVector>

// The tally of a validation run: per state (by position in the state list) how many vectors
// were judged and how many were given their true state.
class ClassificationSM
{
public:
    explicit ClassificationSM(int stateCount = 0) { reset(stateCount); }

    void reset(int stateCount);
    // trueIndex: the vector's state; result: the classifier's answer (-1: none, counted wrong).
    void add(int trueIndex, int result);

    int stateCount() const { return m_total.size(); }
    int total(int index) const { return m_total.value(index); }
    // correct / total, 0 for a state without vectors.
    double rate(int index) const;
    // "rate_0", "rate_1", ...
    QVariantMap rates() const;
    // Every state judged and each at least threshold.
    bool accepted(double threshold) const;

private:
    QVector<int> m_total;
    QVector<int> m_correct;
};
