#pragma once

#include "dsp/recognition/classificationsm.h"
#include "dsp/recognition/portalpreprocessor.h"
#include "dsp/recognition/recognitionmodel.h"
#include "dsp/recognition/solvermodel.h"
#include "dsp/recognition/windowbuffer.h"

#include <QObject>
#include <QVariantMap>
#include <QVector>
#include <mutex>

#include <atomic>
#include <memory>

class DataSource;
class PortalProcessor;

// Drives one training run of the mental-state pipeline: replays the training source to learn
// the ICA unmixing, replays it again to collect one feature vector per window, trains the
// classifier (SolverModel), then replays the validation source and judges every window by the
// model of its fold (ClassificationSM). The run executes in the processor's thread
// (PortalProcessor::start); the sources are drained there stack by stack, so nothing of it
// runs in the thread that owns the controller, the engine or the server.
//
// Windows never span two states: the buffer restarts when the stack label changes. A window
// of features with a non-finite value, a singular decomposition or too little data ends the run
// with the DeredoException's text; cancel() ends it between stacks and inside FastICA.
//
// Configuration (configure()): window and step in seconds (samples = the source's rate times the
// seconds, truncated), the number of states the training source holds (one buffer of vectors
// per state), and two flags: learn an ICA unmixing first, and replay paced like live data (one
// stack per step) instead of as fast as possible.
class LearningCSM : public QObject
{
    Q_OBJECT
public:
    LearningCSM(PortalPreprocessor* preprocessor, PortalProcessor* processor, DataSource* training,
                DataSource* validation, QObject* parent = nullptr);
    ~LearningCSM() override;

    void configure(int windowBuffers, double windowSeconds, double stepSeconds, bool useIca, bool paced);
    void setStates(const QVector<int>& states) { m_states = states; }
    int windowSamples() const { return m_windowSamples; }
    int stepSamples() const { return m_stepSamples; }

    // Starts the run in the processor's thread; false when it is already running or unusable.
    bool start();

    // After onTrainComplete: the model trained (also when refused) and the validation rates.
    std::shared_ptr<const RecognitionModel> model() const;
    QVariantMap rates() const;

signals:
    void onTrainComplete(bool accepted);
    // stage: "ICA", "Features", "Training", "Validation"; percent of the whole run.
    void progress(QString stage, int percent);

public slots:
    void _validate();
    void _takeTrainResult(bool result);
    void _trainDataBuffer(QVector<QVector<double>> stack, int label);

private:
    enum class Phase { Idle, CollectIca, Features, Validate };

    bool run(const std::atomic_bool& cancel);
    // Replays a source from its start to its end; false when cancelled.
    bool drain(DataSource* source, Phase phase, int fromPercent, int toPercent);
    void useWindow(const Eigen::MatrixXd& window, qint64 start);

    PortalPreprocessor* m_preprocessor;
    PortalProcessor* m_processor;
    DataSource* m_training;
    DataSource* m_validation;
    QVector<int> m_states;
    int m_windowBuffers = 0;
    int m_windowSamples = 0;
    int m_stepSamples = 0;
    bool m_useIca = true;
    bool m_paced = false;

    // Used only by the run, in the processor's thread.
    const std::atomic_bool* m_cancel = nullptr;
    Phase m_phase = Phase::Idle;
    bool m_ended = false;
    int m_currentLabel = 0;
    WindowBuffer m_windows;
    QVector<QVector<float>> m_icaBlock;
    int m_icaStride = 1;
    int m_icaCounter = 0;
    QVector<float> m_features;
    SolverModel m_solver;
    ClassificationSM m_tally;

    mutable std::mutex m_mutex;
    std::shared_ptr<const RecognitionModel> m_model;
    QVariantMap m_rates;
};
