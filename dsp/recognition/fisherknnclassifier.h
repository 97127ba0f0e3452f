#pragma once

#include "dsp/recognition/fisherdiscriminant.h"
#include "dsp/recognition/knnvoter.h"
#include "dsp/recognition/pca.h"

#include <Eigen/Dense>

#include <QVector>

#include <vector>

// One classifier of feature vectors: PCA to a few dimensions, Fisher's discriminant on those,
// then k-nearest-neighbour voting among the projected training vectors.
//
// PCA keeps at most MaxDimensions components and never more than half of (vectors - classes),
// so that the within-class scatter of the discriminant is estimated from clearly more vectors
// than it has dimensions (otherwise it is singular, or the training set is separated by chance).
class FisherKnnClassifier
{
public:
    static constexpr int MaxDimensions = 10;

    // rows: feature vectors; labels: class index per row. Throws DeredoException.
    void train(const Eigen::MatrixXd& features, const QVector<int>& labels, int classCount, int neighbours);

    // Class index, or -1 (see KnnVoter::classify). Not thread-safe (scratch buffers).
    int classify(const Eigen::Ref<const Eigen::VectorXd>& features,
                 const std::vector<bool>* excluded = nullptr) const;

    bool isTrained() const { return m_trained; }
    int inputDimension() const { return m_pca.inputDimension(); }
    int pcaDimensions() const { return m_pca.dimensions(); }

private:
    Pca m_pca;
    FisherDiscriminant m_fisher;
    KnnVoter m_knn;
    bool m_trained = false;
    mutable Eigen::VectorXd m_reduced;
    mutable Eigen::VectorXd m_projected;
};
