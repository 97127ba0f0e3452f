#pragma once

#include <QTimer>

// A QTimer that leaves a trace in the debug output: "stopped" with its object name when a named
// timer is stopped, and "Destroy ntimer" when it is destroyed. Device and engine timers use it so
// that a stalled stream can be told apart from a stopped one in a log.
class NTimer : public QTimer
{
    Q_OBJECT
public:
    explicit NTimer(QObject* parent = nullptr);
    ~NTimer() override;

    void stop();
};
