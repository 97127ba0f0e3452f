#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

// Runs a function in the thread of a context object and waits for its result.
//
// Commands run on HTTP connection threads and on the server's thread, while an engine, its record
// session and the screens belong to their own threads and must only be touched there. A call from
// the context's own thread runs at once; from any other thread it is posted to the context and
// the caller waits, at most timeoutMs, so that an engine whose thread is stuck or gone cannot hold
// a connection thread for ever.
//
// The function must capture by value only: after a time-out it may still run later, when the
// caller's locals are gone. Its result is kept in state shared with the posted call.
class ThreadCall
{
public:
    static constexpr int DefaultTimeoutMs = 10000;

    // The function's result, or nothing when the context did not run it within timeoutMs (or
    // was destroyed before it could).
    template <typename Result>
    static std::optional<Result> run(QObject* context, std::function<Result()> work,
                                     int timeoutMs = DefaultTimeoutMs)
    {
        if (!context)
            return std::nullopt;
        if (QThread::currentThread() == context->thread())
            return work();
        // A standard promise rather than a Qt semaphore: ThreadSanitizer sees its hand-over.
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> future = promise->get_future();
        const bool posted = QMetaObject::invokeMethod(
            context, [promise, work = std::move(work)] { promise->set_value(work()); }, Qt::QueuedConnection);
        if (!posted || future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
            return std::nullopt;
        try {
            return future.get();
        } catch (const std::future_error&) {
            return std::nullopt; // the context was destroyed with the call still queued
        }
    }
};
