#pragma once

#include "dsp/recognition/stateclassifier.h"

#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

// The training set of the recognition and the models trained from it.
//
// Each feature vector comes with its state and the span [start, end) of samples its window
// covers. Besides the final model (all vectors), solve() trains one model per fold for honest
// validation: each state's vectors are cut into Folds contiguous runs in time, and the model of
// fold f is trained without the vectors of run f and without every window that shares samples
// with them. Windows overlap (2 s long, 0.5 s apart), so judging a vector by a model that has
// seen it or its neighbours would pass states that cannot be told apart.
//
// A fold model keeps only part of the vectors (with 10 s per state, as few as 5 per state), so
// it votes with foldNeighbours() neighbours instead of the full count: with the full count every
// training vector of the fold voted, the states tied and the tie always went to the first state,
// which refused any pair of 10 s recordings however different they were.
class SolverModel
{
public:
    static constexpr int Folds = 5;

    // The states in list order; vectors of other states are ignored.
    void setStates(const QVector<int>& states);
    QVector<int> states() const { return m_states; }
    void clear();
    void addVector(const QVector<float>& features, int state, qint64 start, qint64 end);
    int vectorCount() const { return int(m_vectors.size()); }
    int stateIndex(int state) const { return m_states.indexOf(state); }

    // Trains the fold models and the final model. Throws DeredoException; returns false when
    // cancelled (cancel may be null).
    bool solve(StateClassifier::Mode mode, int channels, int neighbours, const std::atomic_bool* cancel);

    // The state index the model of the vector's fold gives for a vector starting at start
    // (matched to a training vector of the same state and start), or -1.
    int classifyHeldOut(const QVector<float>& features, int state, qint64 start) const;
    std::shared_ptr<const StateClassifier> model() const { return m_model; }

    // The neighbour count of a fold model: the same share of its training vectors as neighbours
    // is of all vectors (rounded), at most the vectors of its smallest state so that every state
    // can win a vote outright, and at least 1. foldLabels are the state indices of the fold's
    // training vectors.
    static int foldNeighbours(int neighbours, const QVector<int>& foldLabels, int classCount, int allVectors);

private:
    struct Entry
    {
        QVector<float> features;
        int stateIndex;
        qint64 start;
        qint64 end;
        int fold;
    };

    QVector<int> m_states;
    std::vector<Entry> m_vectors;
    std::vector<StateClassifier> m_foldModels;
    std::shared_ptr<const StateClassifier> m_model;
};
