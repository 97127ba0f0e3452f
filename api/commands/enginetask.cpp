#include "enginetask.h"

#include "core/deredocore.h"

#include <QPointer>
#include <QThread>

#include <mutex>
#include <unordered_map>

namespace {

struct Pending
{
    QPointer<DeredoCore> core;
    std::function<void(DeredoCore*)> work;
};

// Work waiting for its task object to run, keyed by that object; guarded by its mutex.
struct PendingTable
{
    std::mutex mutex;
    std::unordered_map<const EngineTask*, Pending> pending;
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
    auto* task = new EngineTask;
    {
        PendingTable& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.pending[task] = Pending{QPointer<DeredoCore>(core), std::move(work)};
    }
    task->moveToThread(thread);
    QMetaObject::invokeMethod(task, "run", Qt::QueuedConnection);
}

void EngineTask::run()
{
    Pending pending;
    {
        PendingTable& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = t.pending.find(this);
        if (it != t.pending.end()) {
            pending = std::move(it->second);
            t.pending.erase(it);
        }
    }
    if (pending.core && pending.work)
        pending.work(pending.core.data());
    deleteLater();
}
