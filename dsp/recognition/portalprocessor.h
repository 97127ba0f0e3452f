#pragma once

#include "dsp/recognition/processor.h"

#include <QString>
#include <QThread>
#include <QVariantMap>
#include <QVector>
#include <mutex>

#include <atomic>
#include <functional>

// The processor of the mental-state pipeline and the owner of its training thread.
//
// start() runs a training job in the processor's own thread: runSlot() executes there (wired to
// the thread's start), catches every DeredoException and any other exception (reported as
// "DPortalProcessor::runSlot code: 0001"), publishes the outcome with getTrainProcessResult()
// and ends the thread with finishThread(). running / runningChanged() follow the thread; all
// signals are emitted from the training thread, so receivers in other threads get them queued.
//
// Parameters: the number of states, the time parameter (seconds over which the live decision is
// smoothed: the recognised state is the majority of the decisions of that span), the neighbour
// count of the k-nearest-neighbour vote, the acceptance rate every state's validation rate must
// reach, and the channel count.
class PortalProcessor : public Processor
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    // The job returns whether training was accepted; it may throw DeredoException. It should
    // return soon after the flag it gets is set.
    using Job = std::function<bool(const std::atomic_bool& cancel)>;

    PortalProcessor(int stateCount, double timeSeconds, int neighbours, double acceptanceRate, int channels,
                    QObject* parent = nullptr);
    ~PortalProcessor() override;

    int stateCount() const { return m_stateCount; }
    double timeSeconds() const { return m_timeSeconds; }
    int neighbours() const { return m_neighbours; }
    double acceptanceRate() const { return m_acceptanceRate; }
    int channels() const { return m_channels; }

    // False when a job is still running.
    bool start(Job job);
    // Asks the job to end; wait() then joins the thread.
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel.load(); }
    bool wait(unsigned long ms = ULONG_MAX);
    bool isRunning() const { return m_running.load(); }

    // Thread-safe copies of what the last run left.
    QString lastError() const;
    QVariantMap results() const;
    void setResults(const QVariantMap& results);

signals:
    void finishThread();
    void runningChanged();
    void getTrainProcessResult(bool result);

public slots:
    void runSlot();

private:
    void setRunning(bool running);

    const int m_stateCount;
    const double m_timeSeconds;
    const int m_neighbours;
    const double m_acceptanceRate;
    const int m_channels;
    QThread m_thread;
    Job m_job;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_running{false};
    mutable std::mutex m_mutex;
    // Taken by the run as its last step and by wait() after the join, so that whatever the run
    // did is visibly done before the joining thread goes on (QThread's join is made of Qt's own
    // primitives, which ThreadSanitizer does not see).
    std::mutex m_doneMutex;
    QString m_lastError;
    QVariantMap m_results;
};
