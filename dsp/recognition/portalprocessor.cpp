/*
 * Runs one training job at a time on its own QThread. start() stores the job and starts the
 * thread. runSlot() runs the job there, turns exceptions into m_lastError, emits the result,
 * clears running and quits the thread. m_mutex guards the error and results that other threads
 * read. m_doneMutex is held over the end of the run and taken again in wait(), so everything the
 * run did is seen after the join.
 */
#include "dsp/recognition/portalprocessor.h"

#include "dsp/recognition/deredoexception.h"

#include <QDebug>
#include <mutex>

PortalProcessor::PortalProcessor(int stateCount, double timeSeconds, int neighbours, double acceptanceRate,
                                 int channels, QObject* parent)
    : Processor(parent), m_stateCount(stateCount), m_timeSeconds(timeSeconds), m_neighbours(neighbours),
      m_acceptanceRate(acceptanceRate), m_channels(channels)
{
    m_thread.setObjectName(QStringLiteral("PortalProcessor"));
    // runSlot runs in the new thread itself, before its (empty) event loop; finishThread ends it.
    connect(&m_thread, &QThread::started, this, &PortalProcessor::runSlot, Qt::DirectConnection);
    connect(this, &PortalProcessor::finishThread, &m_thread, &QThread::quit, Qt::DirectConnection);
}

PortalProcessor::~PortalProcessor()
{
    // The job is asked to stop before joining, so destruction does not wait for a full training.
    cancel();
    wait();
}

bool PortalProcessor::wait(unsigned long ms)
{
    const bool joined = m_thread.wait(ms);
    std::lock_guard<std::mutex> done(m_doneMutex);
    return joined;
}

bool PortalProcessor::start(Job job)
{
    // Both flags are checked: running is cleared inside runSlot slightly before the thread has
    // actually finished.
    if (m_running.load() || m_thread.isRunning())
        return false;
    // Set before the thread starts, which is what makes it visible to runSlot.
    m_job = std::move(job);
    m_cancel = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError.clear();
        m_results.clear();
    }
    setRunning(true);
    m_thread.start();
    return true;
}

void PortalProcessor::runSlot()
{
    bool accepted = false;
    QString error;
    try {
        if (!m_job)
            throw DeredoException(DeredoException::ProcessorRun);
        accepted = m_job(m_cancel);
    } catch (const DeredoException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        qDebug() << "Training stopped by" << e.what();
        error = QString::fromLatin1(DeredoException::ProcessorRun);
    }
    if (!error.isEmpty()) {
        qDebug() << "Training failed:" << error;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = error;
    }
    // A run that was accepted but cancelled still reports failure.
    emit getTrainProcessResult(accepted && error.isEmpty() && !m_cancel.load());
    std::lock_guard<std::mutex> done(m_doneMutex);
    setRunning(false);
    emit finishThread();
}

void PortalProcessor::setRunning(bool running)
{
    // exchange() emits only on a real change, so repeated calls do not repeat the signal.
    if (m_running.exchange(running) != running)
        emit runningChanged();
}

QString PortalProcessor::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

QVariantMap PortalProcessor::results() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_results;
}

void PortalProcessor::setResults(const QVariantMap& results)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results = results;
}
