/*
 * Runs a trained model on a live stream. setModel() builds a PortalPreprocessor matching the model
 * and sizes the window buffer, history and vote counters. addBlock() feeds samples to the
 * WindowBuffer, which calls decide() once per complete window. decide() classifies the window,
 * writes the result into a ring of the last span decisions and takes the majority as the current
 * state.
 */
#include "dsp/recognition/liverecognizer.h"

#include <algorithm>
#include <cmath>

bool LiveRecognizer::setModel(std::shared_ptr<const RecognitionModel> model, double smoothingSeconds)
{
    // Dropped before checking, so a rejected model leaves none active and addBlock() does nothing.
    m_model.reset();
    m_preprocessor.reset();
    if (!model || !model->isValid() || model->stepSamples < 1 || model->windowSamples < 2)
        return false;
    auto pre = std::make_unique<PortalPreprocessor>(model->lowHz, model->highHz, model->mode);
    // Set before configure(), which checks that the unmixing has one column per model channel.
    if (model->unmixing.size() > 0)
        pre->setUnmixing(model->unmixing);
    // The feature length must equal the classifier's input, or every classification would return
    // -1.
    if (!pre->configure(model->channels, model->windowSamples, model->rate) ||
        pre->featureLength() != model->classifier->inputDimension())
        return false;
    m_preprocessor = std::move(pre);
    m_model = std::move(model);
    m_windows.configure(m_model->channels, m_model->windowSamples, m_model->stepSamples);
    const double decisionsPerSecond = m_model->rate / m_model->stepSamples;
    // Example: rate 250 Hz and step 25 give 10 decisions per second, so 1.5 s of smoothing keeps
    // 15; a negative or tiny span still keeps 1.
    const int span = std::max(1, int(std::lround(std::max(smoothingSeconds, 0.0) * decisionsPerSecond)));
    m_history.assign(size_t(span), -1);
    m_votes.assign(size_t(m_model->states.size()), 0);
    m_features.reserve(m_preprocessor->featureLength());
    m_vector.resize(m_preprocessor->featureLength());
    reset();
    return true;
}

void LiveRecognizer::reset()
{
    m_windows.reset(true);
    std::fill(m_history.begin(), m_history.end(), -1);
    m_historyNext = 0;
    m_historyCount = 0;
    m_lastState = 0;
    m_lastIndex = -1;
}

int LiveRecognizer::addBlock(const QVector<QVector<float>>& channelWise)
{
    if (!m_model)
        return 0;
    int decided = 0;
    m_windows.append(channelWise, [&](const Eigen::MatrixXd& window, qint64) {
        decide(window);
        ++decided;
    });
    return decided;
}

void LiveRecognizer::decide(const Eigen::MatrixXd& window)
{
    // A window of the wrong shape leaves no history entry.
    if (!m_preprocessor->features(window, m_features))
        return;
    for (int i = 0; i < m_features.size(); ++i)
        m_vector(i) = m_features[i];
    const int index = m_model->classifier->classify(m_vector);
    // A -1 from the classifier is stored, so it displaces an older decision but casts no vote.
    m_history[size_t(m_historyNext)] = index;
    m_historyNext = (m_historyNext + 1) % int(m_history.size());
    m_historyCount = std::min(m_historyCount + 1, int(m_history.size()));
    std::fill(m_votes.begin(), m_votes.end(), 0);
    bool any = false;
    for (int v : m_history)
        if (v >= 0 && v < int(m_votes.size())) {
            ++m_votes[size_t(v)];
            any = true;
        }
    // Only -1 entries or indices beyond the state list: no state is recognised.
    if (!any) {
        m_lastIndex = -1;
        m_lastState = 0;
        return;
    }
    m_lastIndex = int(std::max_element(m_votes.begin(), m_votes.end()) - m_votes.begin());
    // QVector::value() gives 0 for an index outside the states.
    m_lastState = m_model->states.value(m_lastIndex);
}
