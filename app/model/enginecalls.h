#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class DeredoCore;

// The queue of calls the model makes into one engine, run in the engine's thread in the order
// they were posted. The model constructs each call in its own thread and the engine's thread runs
// it; the hand-off goes through a std::mutex, so that ThreadSanitizer sees it (Qt's own event
// queue locks are invisible to it, which would make every captured value look raced). Qt's event
// loop only carries the wake-up.
//
// Lives in the engine's thread (moved there with it, but not its child: a call may delete the
// engine).
class EngineCalls : public QObject
{
    Q_OBJECT
public:
    using Call = std::function<void(DeredoCore*)>;

    explicit EngineCalls(DeredoCore* engine);
    ~EngineCalls() override;

    // Runs call in the engine's thread later.
    void post(Call call);
    // Runs call in the engine's thread and returns when it has run (directly when called from
    // that thread). The engine's thread must be running.
    void callAndWait(Call call);

private:
    Q_INVOKABLE void runPending();

    DeredoCore* m_engine;
    std::mutex m_mutex;
    std::deque<Call> m_pending;
};
