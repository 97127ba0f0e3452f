/*
 * Stores a copy of the training vectors and their labels. classify() ranks these by squared
 * Euclidean distance and counts one vote per label among the nearest. m_distances and m_votes are
 * reused between calls, which is why a const classify() may not run concurrently.
 */
#include "dsp/recognition/knnvoter.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

void KnnVoter::setTrainingSet(const Eigen::MatrixXd& rows, const QVector<int>& labels, int classCount)
{
    m_rows = rows;
    m_labels = labels;
    m_classCount = classCount;
    m_distances.reserve(size_t(rows.rows()));
    m_votes.assign(size_t(std::max(classCount, 0)), 0);
}

double KnnVoter::eucDist(const Eigen::Ref<const Eigen::VectorXd>& a,
                         const Eigen::Ref<const Eigen::VectorXd>& b)
{
    if (a.size() != b.size()) {
        qDebug() << "ERROR! Wrong dimensions in eucDist";
        return std::numeric_limits<double>::infinity();
    }
    return (a - b).norm();
}

int KnnVoter::classify(const Eigen::Ref<const Eigen::VectorXd>& x, const std::vector<bool>* excluded) const
{
    if (x.size() != m_rows.cols() || m_classCount < 1)
        return -1;
    m_distances.clear();
    for (Eigen::Index i = 0; i < m_rows.rows(); ++i) {
        // A mask shorter than the training set leaves the remaining rows included.
        if (excluded && size_t(i) < excluded->size() && (*excluded)[size_t(i)])
            continue;
        // Squared distance ranks the same as the Euclidean distance and skips the square root.
        const double d = (m_rows.row(i).transpose() - x).squaredNorm();
        if (std::isfinite(d))
            m_distances.emplace_back(d, m_labels[int(i)]);
    }
    if (m_distances.empty())
        return -1;
    // Example: 10 neighbours with only 4 usable vectors give k = 4; a neighbour count of 0 or
    // below votes with 1.
    const size_t k = size_t(std::min<qsizetype>(std::max(m_neighbours, 1), qsizetype(m_distances.size())));
    // Pairs compare by distance, then by label, so equal distances rank the lower class first.
    std::partial_sort(m_distances.begin(), m_distances.begin() + qsizetype(k), m_distances.end());
    std::fill(m_votes.begin(), m_votes.end(), 0);
    for (size_t i = 0; i < k; ++i)
        ++m_votes[size_t(m_distances[i].second)];
    // max_element returns the first maximum, so a tie goes to the lowest class index.
    return int(std::max_element(m_votes.begin(), m_votes.end()) - m_votes.begin());
}
