#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal in the main thread, so that Ctrl+C or a service
// manager's stop ends the application through its orderly shutdown (records closed, devices
// released) instead of killing it mid-write. The handler only writes one byte to a pipe (the one
// thing a signal handler may safely do); a socket notifier reads it in the event loop.
//
// One instance per process; the previous handlers are restored on destruction.
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // The number of the signal received (SIGINT or SIGTERM).
    void received(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
