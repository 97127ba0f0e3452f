#pragma once

#include "dsp/recognition/liverecognizer.h"
#include "dsp/recognition/recognitionmodel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <mutex>

#include <memory>

class EDFWriter;
class LearningCSM;
class OfflineDataSource;
class PortalPreprocessor;
class PortalProcessor;

// The controller of mental-state recognition for one engine: records the state files, checks
// the training set, trains in the processor's thread and classifies the engine's filtered
// blocks.
//
// Thread affinity: lives in the thread that creates it (the GUI thread); its slots are meant to
// be invoked queued from other threads (the command server). status() and readStateFile() may
// be called from any thread. Training never runs here: only the start of the run and its
// results pass through this thread.
//
// The training set is a folder of EDF files named 1.edf .. maxStates.edf. A trained model stays
// in place until a new training is accepted: a refused or failed training, or one ended by
// stopRecognition() or a device change, leaves the previous model (and recognises with it again
// when it was recognising before).
class Portal : public QObject
{
    Q_OBJECT
public:
    enum RecognitionState { NotRecognizing = 0, Recording = 1, Training = 2, Recognizing = 3 };
    Q_ENUM(RecognitionState)

    static constexpr double RecordSeconds = 10.0;
    static constexpr double MinimumSeconds = 10.0;
    static constexpr double RateTolerance = 1.0;
    static constexpr double AcceptanceRate = 0.7;
    static constexpr int Neighbours = 10;
    static constexpr double WindowSeconds = 2.0;
    static constexpr double StepSeconds = 0.5;

    // A copy of everything the status command reports, taken under the controller's lock.
    struct Status
    {
        RecognitionState state = NotRecognizing;
        bool isRecognizing = false;
        bool canBeTrained = false;
        bool isTraining = false;
        int maxStates = 0;
        QVector<bool> recordedStates; // index 0 is state 1
        int lastState = 0;
        QStringList trainingErrors; // the set's messages and the last training's failure
        QString stage;              // training progress
        int percent = 0;
        QVariantMap rates;          // "rate_0", ... of the last validation
        double recordedSeconds = 0; // of the state being recorded
    };

    explicit Portal(QObject* parent = nullptr);
    ~Portal() override;

    void setFolder(const QString& folder);
    QString folder() const;
    void setMaxStates(int states);
    int maxStates() const;
    // The integer k of the smoothing span max(0.5, k / 20) seconds.
    void setTimeSetting(int k);
    // The current device's channel count and rate; a change ends training, recording and
    // recognition (the model no longer fits) and examines the training set again.
    void setDeviceFormat(int channels, double rate);

    // Examines the folder (see the class comment); true when the set is valid. The messages are
    // then empty.
    bool validateTrainingSet();
    QStringList messages() const;
    QStringList acceptedFiles() const;

    Status status() const;
    // "NotRecognizing", "Recording", "Training" or "Recognizing".
    static QString stateName(RecognitionState state);
    RecognitionState recognitionState() const;
    bool isRunning() const;
    std::shared_ptr<const RecognitionModel> model() const;

    QString stateFilePath(int index) const;
    // The whole state file; false with "Unable to open file <name>" in error.
    bool readStateFile(int index, QByteArray* data, QString* error) const;

public slots:
    // Validates the set and starts training; when it is accepted, recognition starts.
    bool startRecognition();
    // Ends training (cleanly: the thread stops at its next check) and recognition.
    void stopRecognition();
    // Records RecordSeconds of the filtered signal into the state's file (recognition and
    // training are stopped first). False for an index outside 1..maxStates or without a device.
    bool recordState(int index);
    bool eraseState(int index);
    // The engine's filtered block (channel-wise microvolts).
    void addFilteredBlock(const QVector<QVector<float>>& channelWise);
    // The device stopped, or a search or another device starts: training and recording end.
    void deviceStopped();

signals:
    void recognitionStateChanged(Portal::RecognitionState state);
    void validityChanged(bool valid);
    void messagesChanged(QStringList messages);
    void trainingProgress(QString stage, int percent);
    void trainingFinished(bool accepted, QVariantMap rates, QString error);
    void stateRecognized(int state);
    void recordingFinished(int index, bool ok);
    void runningChanged();

private:
    void setState(RecognitionState state);
    void cancelTraining();
    void finishTraining(bool accepted);
    void abortRecording();
    void finishRecording();
    void setValid(bool valid);
    bool indexInRange(int index) const;

    mutable std::mutex m_mutex; // guards everything status() and readStateFile() read
    QString m_folder;
    int m_maxStates = 2;
    int m_timeSetting = 10;
    int m_channels = 0;
    double m_rate = 0;
    QStringList m_accepted;
    QStringList m_messages;
    QString m_trainingError;
    QString m_stage;
    int m_percent = 0;
    QVariantMap m_rates;
    RecognitionState m_state = NotRecognizing;
    bool m_valid = false;
    bool m_wasRecognizing = false;
    int m_lastState = 0;
    std::shared_ptr<const RecognitionModel> m_model;

    // Training pipeline of the current run (none between runs).
    PortalProcessor* m_processor = nullptr;
    PortalPreprocessor* m_preprocessor = nullptr;
    OfflineDataSource* m_trainingSource = nullptr;
    OfflineDataSource* m_validationSource = nullptr;
    LearningCSM* m_learning = nullptr;

    LiveRecognizer m_live;
    double m_smoothingSeconds = 0.5;

    EDFWriter* m_writer = nullptr;
    int m_recordingIndex = 0;
    qint64 m_recordedSamples = 0;
};
