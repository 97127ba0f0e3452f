/*
 * Trains and queries the classifier's FisherKnnClassifier parts: a single part, or one per
 * channel. train() builds every part before it replaces the stored ones. classify() hands the
 * vector to the single part, or gives each channel's piece one vote.
 */
#include "dsp/recognition/stateclassifier.h"

#include "dsp/recognition/deredoexception.h"

#include <algorithm>

void StateClassifier::train(Mode mode, int channels, const Eigen::MatrixXd& features,
                            const QVector<int>& labels, int classCount, int neighbours)
{
    // Cleared first, so if a part's training throws, the classifier is left untrained rather than
    // holding a stale model.
    m_parts.clear();
    const int dim = int(features.cols());
    if (channels < 1 || dim < 1 || (mode == CanyonKnnIndepChan && dim % channels != 0))
        throw DeredoException(DeredoException::FisherFailed);
    std::vector<FisherKnnClassifier> parts(mode == CanyonKnnIndepChan ? size_t(channels) : 1);
    // For example, 4 channels and 200 columns give pieces of 50 columns, with piece c starting at
    // column 50c.
    const int piece = mode == CanyonKnnIndepChan ? dim / channels : dim;
    for (size_t c = 0; c < parts.size(); ++c)
        parts[c].train(features.middleCols(Eigen::Index(c) * piece, piece), labels, classCount, neighbours);
    m_parts = std::move(parts);
    m_mode = mode;
    m_classCount = classCount;
    m_inputDimension = dim;
    m_pieceLength = piece;
    // Sized here once, so classify() only refills it and allocates nothing.
    m_votes.assign(size_t(classCount), 0);
}

int StateClassifier::classify(const Eigen::Ref<const Eigen::VectorXd>& features,
                              const std::vector<bool>* excluded) const
{
    // A vector of the wrong length gives -1 rather than being cut or padded.
    if (m_parts.empty() || features.size() != m_inputDimension)
        return -1;
    if (m_parts.size() == 1)
        return m_parts.front().classify(features, excluded);
    std::fill(m_votes.begin(), m_votes.end(), 0);
    bool any = false;
    for (size_t c = 0; c < m_parts.size(); ++c) {
        const int vote =
            m_parts[c].classify(features.segment(Eigen::Index(c) * m_pieceLength, m_pieceLength), excluded);
        if (vote >= 0) {
            ++m_votes[size_t(vote)];
            any = true;
        }
    }
    // max_element returns the first maximum, so the lowest index wins a tie. Channels that return
    // -1 cast no vote.
    return any ? int(std::max_element(m_votes.begin(), m_votes.end()) - m_votes.begin()) : -1;
}
