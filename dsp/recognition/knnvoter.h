#pragma once

#include <Eigen/Dense>

#include <QVector>

#include <utility>
#include <vector>

// k-nearest-neighbour voting over stored training vectors with Euclidean distance.
//
// The k nearest vectors (k = min(neighbours, usable training vectors)) each vote for their
// class; the class with most votes wins, on a tie the class that comes first (lowest index).
// A mask can leave training vectors out of one vote: validation uses it so that a vector is
// never judged by the windows that share its samples.
class KnnVoter
{
public:
    void setTrainingSet(const Eigen::MatrixXd& rows, const QVector<int>& labels, int classCount);
    void setNeighbours(int k) { m_neighbours = k; }
    int neighbours() const { return m_neighbours; }
    int classCount() const { return m_classCount; }
    int size() const { return int(m_rows.rows()); }

    // The winning class index, or -1 when no training vector may vote or x has the wrong length.
    // excluded (optional) has one flag per training vector. Not thread-safe (scratch buffers).
    int classify(const Eigen::Ref<const Eigen::VectorXd>& x,
                 const std::vector<bool>* excluded = nullptr) const;

    // Euclidean distance; logs "ERROR! Wrong dimensions in eucDist" and gives +inf when the
    // lengths differ.
    static double eucDist(const Eigen::Ref<const Eigen::VectorXd>& a,
                          const Eigen::Ref<const Eigen::VectorXd>& b);

private:
    Eigen::MatrixXd m_rows;
    QVector<int> m_labels;
    int m_classCount = 0;
    int m_neighbours = 10;
    mutable std::vector<std::pair<double, int>> m_distances;
    mutable std::vector<int> m_votes;
};
