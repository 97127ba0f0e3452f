/*
 * Hands calls to one engine's thread in posting order: post() appends to a mutex-guarded deque and
 * queues a wake-up of runPending(), which runs calls until the deque empties. callAndWait() runs
 * inline on that thread, or else posts a wrapper and blocks until the wrapper flags completion.
 */
#include "app/model/enginecalls.h"

#include <QThread>

#include <condition_variable>
#include <memory>

EngineCalls::EngineCalls(DeredoCore* engine) : m_engine(engine) {}

EngineCalls::~EngineCalls()
{
    // Destroyed once the engine's thread has ended: taking the lock orders its last use there
    // before the destruction here.
    std::lock_guard<std::mutex> lock(m_mutex);
}

void EngineCalls::post(Call call)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(call));
    }
    // A wake-up that finds the deque already drained by an earlier one simply returns.
    QMetaObject::invokeMethod(this, "runPending", Qt::QueuedConnection);
}

void EngineCalls::callAndWait(Call call)
{
    if (QThread::currentThread() == thread()) {
        runPending(); // keep the order of what was posted before
        call(m_engine);
        return;
    }
    struct Done
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    post([call = std::move(call), done](DeredoCore* engine) {
        call(engine);
        std::lock_guard<std::mutex> lock(done->mutex);
        done->done = true;
        done->condition.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    done->condition.wait(lock, [&] { return done->done; });
}

void EngineCalls::runPending()
{
    for (;;) {
        Call call;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending.empty())
                return;
            call = std::move(m_pending.front());
            m_pending.pop_front();
        }
        // Run unlocked, so a call can post further calls without deadlocking.
        call(m_engine);
    }
}
