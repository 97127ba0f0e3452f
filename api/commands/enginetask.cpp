#include "enginetask.h"

#include "core/deredocore.h"

#include <QPointer>
#include <QThread>

#include <mutex>
#include <vector>

namespace {

struct Pending
{
    QThread* thread;
    QPointer<DeredoCore> core;
    std::function<void(DeredoCore*)> work;
};

// Work waiting for its engine's thread, oldest first; guarded by its mutex.
struct PendingTable
{
    std::mutex mutex;
    std::vector<Pending> pending;
};

PendingTable& table()
{
    static PendingTable instance;
    return instance;
}

} // namespace

void EngineTask::post(DeredoCore* core, std::function<void(DeredoCore*)> work)
{
    if (!core || !work)
        return;
    QThread* thread = core->thread();
    if (thread == QThread::currentThread()) {
        work(core);
        return;
    }
    PendingTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.pending.push_back(Pending{thread, QPointer<DeredoCore>(core), std::move(work)});
    // The functor captures nothing, so the event carries nothing of ours across threads. It is
    // posted under the lock, which the engine's thread takes before Qt frees the functor there,
    // so even the functor's allocation is ordered before its release. (Posting takes only Qt's
    // own locks and never calls back into ours.)
    QMetaObject::invokeMethod(
        core, [] { runPending(); }, Qt::QueuedConnection);
}

void EngineTask::runPending()
{
    QThread* self = QThread::currentThread();
    std::vector<Pending> mine;
    {
        PendingTable& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        for (auto it = t.pending.begin(); it != t.pending.end();) {
            if (it->thread == self) {
                mine.push_back(std::move(*it));
                it = t.pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Pending& p : mine) {
        if (p.core)
            p.work(p.core.data());
    }
}
