#pragma once

#include "core/recognition/portal.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The mental-state page of one device: a row per state to record (10 s, with its progress) and
// erase it, Train/Recognise and Stop, the training progress, the validation messages and the
// per-state rates of the last training, and the live recognised state in large type.
//
// The Portal belongs to an engine and may live in the engine's thread: every call into it is
// posted queued, its signals arrive queued, and the panel reads its state only through status(),
// which returns a copy taken under the portal's lock.
class MentalStatePanel : public QWidget
{
    Q_OBJECT
public:
    explicit MentalStatePanel(Portal* portal, QWidget* parent = nullptr);
    ~MentalStatePanel() override;

    int stateRowCount() const { return m_rows.size(); }
    QPushButton* recordButton(int index) const;
    QPushButton* eraseButton(int index) const;
    QLabel* recordedLabel(int index) const;
    QProgressBar* recordingBar(int index) const;
    QPushButton* trainButton() const { return m_train; }
    QPushButton* stopButton() const { return m_stop; }
    QProgressBar* trainingBar() const { return m_trainingBar; }
    QLabel* stageLabel() const { return m_stage; }
    QLabel* messagesLabel() const { return m_messages; }
    QLabel* resultLabel() const { return m_trainingResult; }
    QLabel* ratesLabel() const { return m_rates; }
    QLabel* liveStateLabel() const { return m_liveState; }

    // The user-facing form of the portal's texts (its messages arrive untranslated; a message
    // with details keeps them after the translated lead).
    static QString translatedMessage(const QString& message);
    static QString translatedStage(const QString& stage);
    // "State 1: 93 % recognised" lines. "rate_0", "rate_1", ... belong to the trained states in
    // ascending order (`states`); without them, to states 1, 2, ...
    static QString ratesText(const QVariantMap& rates, const QVector<int>& states = {});

public slots:
    // Reads the portal's status and shows it (also run on every portal signal).
    void refresh();

private slots:
    void onTrainingProgress(const QString& stage, int percent);
    void onTrainingFinished(bool accepted, const QVariantMap& rates, const QString& error);
    void onStateRecognized(int state);
    void onRecordingFinished(int index, bool ok);
    void onMessagesChanged(const QStringList& messages);

private:
    struct Row
    {
        QLabel* name = nullptr;
        QLabel* recorded = nullptr;
        QProgressBar* progress = nullptr;
        QPushButton* record = nullptr;
        QPushButton* erase = nullptr;
    };

    void buildRows(int count);
    void requestRecord(int index);
    void requestErase(int index);
    void requestTraining();
    void requestStop();
    void showLiveState(int state, bool recognizing);

    QPointer<Portal> m_portal;
    QGridLayout* m_rowGrid = nullptr;
    QVector<Row> m_rows;
    QPushButton* m_train = nullptr;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_trainingBar = nullptr;
    QLabel* m_stage = nullptr;
    QLabel* m_messages = nullptr;
    QLabel* m_rates = nullptr;
    QLabel* m_trainingResult = nullptr;
    QLabel* m_liveState = nullptr;
    // Polls the recorded seconds while a state is being recorded (the portal does not signal
    // each block, and should not: a block arrives every few milliseconds).
    QTimer* m_recordingPoll = nullptr;
    int m_recordingIndex = 0;
    bool m_recordingSeen = false;
};
