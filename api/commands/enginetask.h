#pragma once

#include <QObject>

#include <functional>

class DeredoCore;

// Runs a piece of work in an engine's thread, where everything that changes the engine's state
// must run. Called from that thread, the work runs at once; from any other thread it is queued
// and the caller goes on (commands answer before the engine acts).
//
// The work is handed over through a std::mutex rather than inside a Qt functor event, so that
// ThreadSanitizer sees the hand-over (Qt's own event-queue locking is invisible to it). The
// work is skipped when the engine is gone by the time it would run.
class EngineTask : public QObject
{
    Q_OBJECT
public:
    static void post(DeredoCore* core, std::function<void(DeredoCore*)> work);

private:
    EngineTask() = default;
    Q_INVOKABLE void run();
};
