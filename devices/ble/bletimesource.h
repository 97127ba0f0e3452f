#pragma once

#include <QObject>

class BleTimer;

// Where the Bluetooth devices take the time from: "now", timers, and the bounded wait of the
// confirmed stop. The system source uses the wall clock and Qt timers; a test source moves time
// only when the test says so.
class BleTimeSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Milliseconds since the epoch.
    virtual qint64 now() const = 0;
    // A new stopped timer owned by parent; it fires in the thread of the caller.
    virtual BleTimer* createTimer(const QString& name, QObject* parent) = 0;
    // Process events for at most maxMs (waiting for events meanwhile), or until stopWaiting()
    // is called from one of them.
    virtual void waitFor(int maxMs) = 0;
    virtual void stopWaiting() = 0;
};
