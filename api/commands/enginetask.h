#pragma once

#include <functional>

class DeredoCore;

// Runs a piece of work in an engine's thread, where everything that changes the engine's state
// must run. Called from that thread, the work runs at once; from any other thread it is queued
// and the caller goes on (commands answer before the engine acts).
//
// The work waits in a table under a std::mutex, and the event posted to the engine carries no
// data of ours: it only tells the engine's thread to run what waits for it. So ThreadSanitizer
// sees the whole hand-over (Qt's own event-queue locking is invisible to it). Work whose engine
// is gone by the time it would run is dropped.
class EngineTask
{
public:
    static void post(DeredoCore* core, std::function<void(DeredoCore*)> work);

private:
    // Runs, in order, the work waiting for the calling thread's engines.
    static void runPending();
};
