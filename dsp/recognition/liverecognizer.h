#pragma once

#include "dsp/recognition/portalpreprocessor.h"
#include "dsp/recognition/recognitionmodel.h"
#include "dsp/recognition/windowbuffer.h"

#include <QVector>

#include <memory>
#include <vector>

// Classifies a live stream of filtered blocks with a trained model: every step a window of the
// model's length is turned into features and classified; the recognised state is the majority
// of the decisions of the last smoothing span (the processor's time parameter; on a tie the
// state that comes first), so that one odd window does not flip the display.
class LiveRecognizer
{
public:
    // False (and no model) when the model is not usable.
    bool setModel(std::shared_ptr<const RecognitionModel> model, double smoothingSeconds);
    std::shared_ptr<const RecognitionModel> model() const { return m_model; }
    void reset();

    // Feeds one block (channels of the model). Returns the number of windows decided in it;
    // lastState() then holds the smoothed state (0 until the first decision).
    int addBlock(const QVector<QVector<float>>& channelWise);
    int lastState() const { return m_lastState; }
    int lastStateIndex() const { return m_lastIndex; }
    // Decisions the smoothing span holds.
    int smoothingLength() const { return int(m_history.size()); }

private:
    void decide(const Eigen::MatrixXd& window);

    std::shared_ptr<const RecognitionModel> m_model;
    std::unique_ptr<PortalPreprocessor> m_preprocessor;
    WindowBuffer m_windows;
    QVector<float> m_features;
    Eigen::VectorXd m_vector;
    std::vector<int> m_history;
    std::vector<int> m_votes;
    int m_historyNext = 0;
    int m_historyCount = 0;
    int m_lastState = 0;
    int m_lastIndex = -1;
};
