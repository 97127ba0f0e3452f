/*
 * Runs one training pass in the processor's thread. run() optionally drains the training source to
 * feed ICA blocks, drains it again so that each window becomes a feature vector for the solver,
 * solves, and packs a RecognitionModel. It then drains the validation source to tally held-out
 * classifications. Draining calls Send() directly, so each stack reaches _trainDataBuffer in the
 * same thread, where m_phase picks what to do with it. The model and rates are published under
 * m_mutex for other threads.
 */
#include "core/recognition/learningcsm.h"

#include "core/sources/datasource.h"
#include "dsp/recognition/deredoexception.h"
#include "dsp/recognition/portalprocessor.h"

#include <QDebug>
#include <QThread>
#include <mutex>

#include <cmath>

LearningCSM::LearningCSM(PortalPreprocessor* preprocessor, PortalProcessor* processor, DataSource* training,
                         DataSource* validation, QObject* parent)
    : QObject(parent), m_preprocessor(preprocessor), m_processor(processor), m_training(training),
      m_validation(validation)
{
    // Stacks are handled where the run calls Send(), in the processor's thread.
    for (DataSource* source : {training, validation}) {
        // Direct, so each stack is handled inside the Send() call that produced it, while m_phase
        // still names the phase drain set.
        connect(source, &DataSource::receivedNewStack, this, &LearningCSM::_trainDataBuffer,
                Qt::DirectConnection);
        // drain's loop stops on this flag, which each drain resets before replaying.
        connect(
            source, &DataSource::endOfData, this, [this] { m_ended = true; }, Qt::DirectConnection);
    }
    connect(processor, &PortalProcessor::getTrainProcessResult, this, &LearningCSM::_takeTrainResult);
}

LearningCSM::~LearningCSM() = default;

void LearningCSM::configure(int windowBuffers, double windowSeconds, double stepSeconds, bool useIca,
                            bool paced)
{
    // Example: rate 250 with a 2 s window and 0.5 s step gives 500 window samples and 125 step
    // samples; int() truncates.
    const int rate = m_training->samplingRate();
    m_windowBuffers = windowBuffers;
    m_windowSamples = int(rate * windowSeconds);
    m_stepSamples = int(rate * stepSeconds);
    m_useIca = useIca;
    m_paced = paced;
}

bool LearningCSM::start()
{
    // Refuses a window under 2 samples, a step under 1, fewer than 2 states or an unloaded source;
    // otherwise the result is the processor's start().
    if (m_windowSamples < 2 || m_stepSamples < 1 || m_states.size() < 2 || !m_training->isLoaded() ||
        !m_validation->isLoaded())
        return false;
    return m_processor->start([this](const std::atomic_bool& cancel) { return run(cancel); });
}

std::shared_ptr<const RecognitionModel> LearningCSM::model() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_model;
}

QVariantMap LearningCSM::rates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rates;
}

bool LearningCSM::run(const std::atomic_bool& cancel)
{
    // Kept so drain can check cancellation between stacks.
    m_cancel = &cancel;
    const int channels = m_training->channelCount();
    const double rate = m_training->samplingRate();
    // Both sources must share the training channel count, since the preprocessor is configured
    // from it.
    if (channels < 1 || m_validation->channelCount() != channels)
        throw DeredoException(DeredoException::ProcessorRun);
    qDebug() << "Training on" << m_training->sampleCount() << "samples of" << channels << "channels,"
             << m_windowBuffers << "states";

    m_preprocessor->clearIca();
    m_preprocessor->setCancelFlag(&cancel);
    m_preprocessor->setIcaRate(rate);
    if (m_useIca) {
        const double icaSamples = Preprocessor::MaxIcaSeconds * rate;
        // Example: 100000 samples with room for 20000 give a stride of 5, so every fifth stack
        // reaches the ICA buffer.
        m_icaStride = std::max(1, int(std::ceil(m_training->sampleCount() / icaSamples)));
        m_icaCounter = 0;
        emit progress(QStringLiteral("ICA"), 0);
        if (!drain(m_training, Phase::CollectIca, 0, 10))
            return false;
        m_preprocessor->CalcICA();
        if (cancel.load())
            return false;
    }
    // A configuration failure aborts the run with an exception, whereas cancellation only returns
    // false.
    if (!m_preprocessor->configure(channels, m_windowSamples, rate))
        throw DeredoException(DeredoException::ProcessorRun);

    emit progress(QStringLiteral("Features"), 25);
    m_solver.setStates(m_states);
    if (!drain(m_training, Phase::Features, 25, 50))
        return false;
    qDebug() << "Collected" << m_solver.vectorCount() << "feature vectors";

    emit progress(QStringLiteral("Training"), 50);
    // Maps the preprocessor's mode onto the classifier's by integer value, so the two enums must
    // share their values.
    const auto mode = StateClassifier::Mode(int(m_preprocessor->mode()));
    if (!m_solver.solve(mode, m_preprocessor->outputChannels(), m_processor->neighbours(), &cancel))
        return false;

    // Built before validation, so it is published with the rates whether the tally accepts it or
    // not.
    auto model = std::make_shared<RecognitionModel>();
    model->states = m_states;
    model->channels = channels;
    model->rate = rate;
    model->windowSamples = m_windowSamples;
    model->stepSamples = m_stepSamples;
    model->lowHz = m_preprocessor->lowFrequency();
    model->highHz = m_preprocessor->highFrequency();
    model->mode = m_preprocessor->mode();
    model->unmixing = m_preprocessor->unmixing();
    model->classifier = m_solver.model();

    emit progress(QStringLiteral("Validation"), 75);
    // _validate ignores drain's result, so cancellation is detected through the flag just below.
    _validate();
    if (cancel.load())
        return false;
    const QVariantMap rates = m_tally.rates();
    const bool accepted = m_tally.accepted(m_processor->acceptanceRate());
    for (auto it = rates.begin(); it != rates.end(); ++it)
        qDebug() << "Validation" << it.key() << it.value().toDouble();
    m_processor->setResults(rates);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_model = model;
        m_rates = rates;
    }
    emit progress(QStringLiteral("Validation"), 100);
    return accepted;
}

void LearningCSM::_validate()
{
    // One tally row per state before the held-out pass.
    m_tally.reset(m_states.size());
    drain(m_validation, Phase::Validate, 75, 100);
}

void LearningCSM::_takeTrainResult(bool result)
{
    emit onTrainComplete(result);
}

bool LearningCSM::drain(DataSource* source, Phase phase, int fromPercent, int toPercent)
{
    m_phase = phase;
    m_ended = false;
    m_currentLabel = 0;
    m_windows.configure(source->channelCount(), m_windowSamples, m_stepSamples);
    // The run calls Send() itself (a source starts at its first stack and rewinds at its end);
    // startSending() would start the source's timer in the thread that owns it.
    const double perStack = source->step() * source->samplingRate();
    // Expected stack count for progress: 0.1 s steps at 250 Hz are 25 samples per stack, so 5000
    // samples make 200 stacks; a non-positive step counts as one.
    const int stacks = perStack > 0 ? std::max(1, int(source->sampleCount() / perStack)) : 1;
    int sent = 0;
    int lastPercent = -1;
    while (!m_ended) {
        if (m_cancel && m_cancel->load()) {
            m_phase = Phase::Idle;
            return false;
        }
        source->Send();
        ++sent;
        // Example: Features spans 25..50; after 100 of 200 stacks 25 + 2500/200 = 37 is not
        // emitted, while at 120 stacks 40 is, as only multiples of 5 go out.
        const int percent = fromPercent + (toPercent - fromPercent) * std::min(sent, stacks) / stacks;
        if (percent != lastPercent && percent % 5 == 0) {
            lastPercent = percent;
            emit progress(phase == Phase::Validate     ? QStringLiteral("Validation")
                          : phase == Phase::CollectIca ? QStringLiteral("ICA")
                                                       : QStringLiteral("Features"),
                          percent);
        }
        // Paced replay sleeps one source step per stack.
        if (m_paced && !m_ended)
            QThread::msleep(ulong(std::lround(source->step() * 1000)));
        // Two stacks of slack beyond the estimate absorb its truncation before the loop gives up.
        if (sent > stacks + 2)
            break; // a source that never ends its data must not hold the thread
    }
    m_phase = Phase::Idle;
    return true;
}

void LearningCSM::_trainDataBuffer(QVector<QVector<double>> stack, int label)
{
    // Stacks outside a drain are ignored.
    if (m_phase == Phase::Idle)
        return;
    if (m_phase == Phase::CollectIca) {
        // Every m_icaStride-th stack, so that the bounded ICA buffer spans all states.
        if (m_icaCounter++ % m_icaStride != 0)
            return;
        // Each kept stack is converted to float channel by channel, reusing m_icaBlock's storage.
        m_icaBlock.resize(stack.size());
        for (int c = 0; c < stack.size(); ++c) {
            m_icaBlock[c].resize(stack[c].size());
            for (int i = 0; i < stack[c].size(); ++i)
                m_icaBlock[c][i] = float(stack[c][i]);
        }
        m_preprocessor->CollectICABuffer(m_icaBlock);
        return;
    }
    if (label != m_currentLabel) {
        m_windows.reset(false); // a window never mixes two states
        m_currentLabel = label;
    }
    // The buffer calls useWindow for each complete window with its start sample.
    m_windows.append(stack,
                     [this](const Eigen::MatrixXd& window, qint64 start) { useWindow(window, start); });
}

void LearningCSM::useWindow(const Eigen::MatrixXd& window, qint64 start)
{
    if (!m_preprocessor->features(window, m_features))
        return;
    // In Features the vector is stored with its sample span; in Validate it is classified held out
    // and tallied against the true state's index.
    if (m_phase == Phase::Features)
        m_solver.addVector(m_features, m_currentLabel, start, start + m_windowSamples);
    else if (m_phase == Phase::Validate)
        m_tally.add(m_solver.stateIndex(m_currentLabel),
                    m_solver.classifyHeldOut(m_features, m_currentLabel, start));
}
