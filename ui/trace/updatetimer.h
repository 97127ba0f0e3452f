#pragma once

#include <QObject>
#include <QTimer>

// Coalesces bursts of repaint requests into one update(). Each start() postpones the time-out,
// but only until the maximum number of restarts is reached, so that a steady stream of requests
// still yields an update at least every (maximum restarts × time-out).
class UpdateTimer : public QObject
{
    Q_OBJECT
public:
    explicit UpdateTimer(int timeoutMs = 100, int maxUpdates = 20, QObject* parent = nullptr);

    void setTimeout(int ms);
    void setMaxUpdates(int n);
    bool isActive() const { return m_timer.isActive(); }

public slots:
    void start();
    void cancel();
    void timerTimeout();
    void restartTimer();

signals:
    void update();

private:
    QTimer m_timer;
    quint8 m_maxUpdates = 20;
    quint8 m_count = 0;
    quint8 m_timeoutMs = 100;
};
