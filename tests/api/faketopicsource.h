#pragma once

// Stands in for an engine: from a thread of its own it publishes blocks of a 21-channel, 250 Hz
// signal ("counter": every sample's value is its running index) and large blocks ("bulk") to
// the push hub, the way the engines will once their topics are wired.

#include "api/htwspushhub.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <QTimer>

#include <mutex>

class FakeTopicSource : public QObject
{
    Q_OBJECT
public:
    static constexpr int channels = 21;
    static constexpr int rate = 250;

    explicit FakeTopicSource(HTWSPushHub* hub) : m_hub(hub)
    {
        moveToThread(&m_thread);
        connect(&m_thread, &QThread::started, this, &FakeTopicSource::begin);
        m_thread.start();
    }
    ~FakeTopicSource() override
    {
        m_thread.quit();
        m_thread.wait();
        // Pairs with the last tick's unlock: wait() synchronises through Qt's own locks, which
        // ThreadSanitizer does not see, and the hub the ticks used dies after this.
        std::lock_guard<std::mutex> lock(m_tickMutex);
    }

private slots:
    void begin()
    {
        m_clock.start();
        // Not a child: it must die in this thread, when the thread ends.
        auto* timer = new QTimer;
        connect(&m_thread, &QThread::finished, timer, &QObject::deleteLater);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, &FakeTopicSource::tick);
        timer->start(20);
    }

    void tick()
    {
        std::lock_guard<std::mutex> lock(m_tickMutex);
        // As many samples as the clock says are due, so a late tick sends a longer block.
        const qint64 due = m_clock.elapsed() * rate / 1000;
        const int count = int(due - m_index);
        if (count > 0) {
            QJsonArray data;
            for (int c = 0; c < channels; ++c) {
                QJsonArray samples;
                for (int i = 0; i < count; ++i)
                    samples.append(double(m_index + i));
                data.append(samples);
            }
            m_hub->publish(QStringLiteral("counter"), 0, m_index, QDateTime::currentMSecsSinceEpoch(),
                           QJsonObject{{QStringLiteral("data"), data}});
            m_index += count;
        }
        const QJsonArray bulk{QJsonArray{QString(64 * 1024, QLatin1Char('b'))}};
        m_hub->publish(QStringLiteral("bulk"), 0, m_bulkIndex++, QDateTime::currentMSecsSinceEpoch(),
                       QJsonObject{{QStringLiteral("data"), bulk}});
    }

private:
    HTWSPushHub* m_hub;
    QThread m_thread;
    QElapsedTimer m_clock;
    qint64 m_index = 0;
    qint64 m_bulkIndex = 0;
    std::mutex m_tickMutex;
};
