#pragma once

#include "dsp/recognition/fisherknnclassifier.h"

#include <Eigen/Dense>

#include <QVector>

#include <vector>

// The classifier of the recognition in one of its two modes.
//
// CanyonKnn: one FisherKnnClassifier over the whole feature vector (all channels' spectra
// side by side), so that relations between channels count.
// CanyonKnnIndepChan: the feature vector is cut into one equal piece per channel and each
// channel gets its own FisherKnnClassifier; the state is the majority of the channels' votes
// (on a tie the state that comes first). A channel that is noisy in one recording then costs one
// vote instead of skewing the whole distance.
class StateClassifier
{
public:
    enum Mode { CanyonKnn = 0, CanyonKnnIndepChan = 1 };

    // rows: feature vectors of channels x binsPerChannel values. Throws DeredoException.
    void train(Mode mode, int channels, const Eigen::MatrixXd& features, const QVector<int>& labels,
               int classCount, int neighbours);
    int classify(const Eigen::Ref<const Eigen::VectorXd>& features,
                 const std::vector<bool>* excluded = nullptr) const;

    bool isTrained() const { return !m_parts.empty(); }
    Mode mode() const { return m_mode; }
    int classCount() const { return m_classCount; }
    int inputDimension() const { return m_inputDimension; }

private:
    Mode m_mode = CanyonKnn;
    int m_classCount = 0;
    int m_inputDimension = 0;
    int m_pieceLength = 0;
    std::vector<FisherKnnClassifier> m_parts;
    mutable std::vector<int> m_votes;
};
