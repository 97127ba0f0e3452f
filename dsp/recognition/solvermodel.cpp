/*
 * Holds the training vectors, each tagged with its state index and sample span, and trains from
 * them one StateClassifier per fold plus a final one on all vectors. setStates() must come before
 * addVector(), since vectors of states not in the list are dropped. solve() assigns the folds and
 * trains every model. classifyHeldOut() needs solve() to have run, because it looks a vector up by
 * state and start to pick the model of its fold.
 */
#include "dsp/recognition/solvermodel.h"

#include "dsp/recognition/deredoexception.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

void SolverModel::setStates(const QVector<int>& states)
{
    // A new state list changes what every stored index means, so the stored vectors and all models
    // are dropped with it.
    clear();
    m_states = states;
}

void SolverModel::clear()
{
    m_vectors.clear();
    m_foldModels.clear();
    m_model.reset();
}

void SolverModel::addVector(const QVector<float>& features, int state, qint64 start, qint64 end)
{
    const int index = m_states.indexOf(state);
    if (index >= 0)
        m_vectors.push_back({features, index, start, end, 0});
}

bool SolverModel::solve(StateClassifier::Mode mode, int channels, int neighbours,
                        const std::atomic_bool* cancel)
{
    m_foldModels.clear();
    m_model.reset();
    const int classCount = m_states.size();
    // At least two states and one vector are needed before any fold can be formed.
    if (classCount < 2 || m_vectors.empty())
        throw DeredoException(DeredoException::FisherFailed);
    const int dim = m_vectors.front().features.size();

    // Folds: contiguous runs of each state's vectors in arrival (time) order.
    std::vector<int> perState(size_t(classCount), 0);
    for (const Entry& e : m_vectors) {
        // All vectors must have the length of the first one, since they become rows of one matrix.
        if (e.features.size() != dim)
            throw DeredoException(DeredoException::DecomposeFailed);
        ++perState[size_t(e.stateIndex)];
    }
    // The smallest state limits the fold count: if it has only 3 vectors, there are 3 folds. Below
    // 2 folds, no vector could be held out against a model trained on the rest.
    const int folds = std::min(Folds, *std::min_element(perState.begin(), perState.end()));
    if (folds < 2)
        throw DeredoException(DeredoException::FisherFailed);
    std::vector<int> seen(size_t(classCount), 0);
    for (Entry& e : m_vectors) {
        const int i = seen[size_t(e.stateIndex)]++;
        // Spreads each state's vectors evenly over the folds in arrival order. With 10 vectors and
        // 5 folds, vectors 0 and 1 go to fold 0, 2 and 3 to fold 1, and 8 and 9 to fold 4.
        e.fold = int(qint64(i) * folds / perState[size_t(e.stateIndex)]);
    }

    Eigen::MatrixXd all(Eigen::Index(m_vectors.size()), dim);
    QVector<int> labels;
    labels.reserve(int(m_vectors.size()));
    for (size_t r = 0; r < m_vectors.size(); ++r) {
        const QVector<float>& f = m_vectors[r].features;
        for (int c = 0; c < dim; ++c)
            all(Eigen::Index(r), c) = f[c];
        labels.append(m_vectors[r].stateIndex);
    }

    m_foldModels.resize(size_t(folds));
    for (int f = 0; f < folds; ++f) {
        if (cancel && cancel->load())
            return false;
        std::vector<Eigen::Index> rows;
        QVector<int> foldLabels;
        for (size_t r = 0; r < m_vectors.size(); ++r) {
            const Entry& e = m_vectors[r];
            // A vector is left out of fold f's model if it is in fold f itself, or if its span
            // [start, end) overlaps the span of any fold-f vector of any state.
            bool shares = e.fold == f;
            for (size_t h = 0; h < m_vectors.size() && !shares; ++h) {
                const Entry& held = m_vectors[h];
                shares = held.fold == f && held.start < e.end && e.start < held.end;
            }
            if (!shares) {
                rows.push_back(Eigen::Index(r));
                foldLabels.append(e.stateIndex);
            }
        }
        // Example: neighbours 10 with 40 of 50 vectors kept gives lround(8.0) = 8. If the smallest
        // state in the fold has only 6 vectors, the count drops to 6.
        const int k = foldNeighbours(neighbours, foldLabels, classCount, int(m_vectors.size()));
        qDebug() << "Training fold" << f + 1 << "of" << folds << "on" << rows.size() << "vectors," << k
                 << "neighbours";
        m_foldModels[size_t(f)].train(mode, channels, all(rows, Eigen::all), foldLabels, classCount, k);
    }
    if (cancel && cancel->load())
        return false;
    auto model = std::make_shared<StateClassifier>();
    // The final model sees every vector, so it keeps the full neighbour count.
    model->train(mode, channels, all, labels, classCount, neighbours);
    m_model = std::move(model);
    return true;
}

int SolverModel::foldNeighbours(int neighbours, const QVector<int>& foldLabels, int classCount,
                                int allVectors)
{
    std::vector<int> perState(size_t(std::max(classCount, 0)), 0);
    for (int label : foldLabels)
        if (label >= 0 && label < classCount)
            ++perState[size_t(label)];
    // When there are no classes, the floor comes from smallest = 1 rather than from a state count.
    const int smallest = perState.empty() ? 1 : *std::min_element(perState.begin(), perState.end());
    const int scaled =
        allVectors > 0 ? int(std::lround(double(neighbours) * foldLabels.size() / allVectors)) : neighbours;
    return std::max(1, std::min(scaled, smallest));
}

int SolverModel::classifyHeldOut(const QVector<float>& features, int state, qint64 start) const
{
    const int index = m_states.indexOf(state);
    for (const Entry& e : m_vectors) {
        // Held-out vectors are matched by state and start sample only, and the first stored entry
        // that matches decides.
        if (e.stateIndex != index || e.start != start)
            continue;
        // This is reached only if solve() has not run or was cancelled before this fold's model
        // was trained.
        if (size_t(e.fold) >= m_foldModels.size())
            return -1;
        const Eigen::VectorXd x =
            Eigen::Map<const Eigen::VectorXf>(features.constData(), features.size()).cast<double>();
        return m_foldModels[size_t(e.fold)].classify(x);
    }
    return -1;
}
