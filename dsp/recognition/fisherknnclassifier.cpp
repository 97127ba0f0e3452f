/*
 * Chains PCA, Fisher's discriminant and k-nearest-neighbour voting into one classifier. train()
 * fits each stage on the output of the one before and sizes the scratch vectors. classify() runs a
 * single vector through the same chain in the same order.
 */
#include "dsp/recognition/fisherknnclassifier.h"

#include "dsp/recognition/deredoexception.h"

#include <algorithm>

void FisherKnnClassifier::train(const Eigen::MatrixXd& features, const QVector<int>& labels, int classCount,
                                int neighbours)
{
    // Cleared first, so a throw from any stage leaves the classifier untrained.
    m_trained = false;
    if (features.rows() != labels.size() || classCount < 2)
        throw DeredoException(DeredoException::FisherFailed);
    const int rows = int(features.rows());
    // Example: 40 rows and 3 classes give (40 - 3) / 2 = 18, capped to 10; 12 rows and 4 classes
    // give 4. Pca may keep fewer if fewer components are usable.
    const int dims = std::max(1, std::min(MaxDimensions, (rows - classCount) / 2));
    m_pca.fit(features, dims);
    const Eigen::MatrixXd reduced = m_pca.projectRows(features);
    m_fisher.fit(reduced, labels, classCount);
    m_knn.setTrainingSet(m_fisher.projectRows(reduced), labels, classCount);
    m_knn.setNeighbours(neighbours);
    m_reduced.resize(m_pca.dimensions());
    m_projected.resize(m_fisher.dimensions());
    m_trained = true;
}

int FisherKnnClassifier::classify(const Eigen::Ref<const Eigen::VectorXd>& features,
                                  const std::vector<bool>* excluded) const
{
    // A vector of the wrong length or with NaN/inf yields -1 instead of reaching the projections.
    if (!m_trained || features.size() != m_pca.inputDimension() || !features.allFinite())
        return -1;
    m_pca.project(features, m_reduced);
    m_fisher.project(m_reduced, m_projected);
    return m_knn.classify(m_projected, excluded);
}
