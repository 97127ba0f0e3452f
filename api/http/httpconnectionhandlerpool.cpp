/*
 * Hands out connection handlers from a list guarded by m_mutex. A free handler is reused first;
 * otherwise a new one is created up to maxThreads; otherwise a busy handler whose connection waits
 * between requests is claimed for takeover. A timer deletes at most one surplus free handler per
 * run. Handlers read the shared access policy through accessPolicy(), which returns the current
 * shared_ptr under its own mutex, so a policy replaced while a request is checked stays alive for
 * whoever still holds it.
 */
#include "httpconnectionhandlerpool.h"

#include "httpaccesspolicy.h"
#include "httpconnectionhandler.h"

HttpConnectionHandlerPool::HttpConnectionHandlerPool(const HttpServerConfig& config,
                                                     HttpRequestHandler* requestHandler, QObject* parent)
    : QObject(parent), m_config(config), m_requestHandler(requestHandler),
      m_policy(std::make_shared<const HttpAccessPolicy>())
{
    connect(&m_cleanupTimer, &QTimer::timeout, this, &HttpConnectionHandlerPool::cleanup);
    // Clean-up runs on the pool's own timer from construction on, every cleanupInterval
    // milliseconds.
    m_cleanupTimer.start(m_config.cleanupInterval);
}

HttpConnectionHandlerPool::~HttpConnectionHandlerPool()
{
    QList<HttpConnectionHandler*> handlers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is taken out under the lock and the handlers are deleted after it is released,
        // so the lock is not held while they are destroyed.
        handlers.swap(m_handlers);
    }
    qDeleteAll(handlers); // each stops its thread first
    qDebug("HttpConnectionHandlerPool (%p): destroyed", static_cast<void*>(this));
}

HttpConnectionHandler* HttpConnectionHandlerPool::getConnectionHandler(bool& takeOver)
{
    takeOver = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (HttpConnectionHandler* handler : qAsConst(m_handlers)) {
        // The test and setBusy() both happen under m_mutex, so two callers can never be given the
        // same free handler.
        if (!handler->isBusy()) {
            handler->setBusy();
            return handler;
        }
    }
    // A new handler is created only when none of the existing ones is free.
    if (m_handlers.size() < m_config.maxThreads) {
        auto* handler = new HttpConnectionHandler(m_config, m_requestHandler, this);
        handler->setBusy();
        m_handlers.append(handler);
        return handler;
    }
    // Third choice: isIdleConnection() is only a quick filter; claimForTakeOver() decides, and the
    // handler stays busy while takeOver tells the caller to replace its connection.
    for (HttpConnectionHandler* handler : qAsConst(m_handlers)) {
        if (handler->isIdleConnection() && handler->claimForTakeOver()) {
            takeOver = true;
            return handler;
        }
    }
    // Reached when every one of maxThreads handlers is on an active request; the listener then
    // answers 503.
    return nullptr;
}

void HttpConnectionHandlerPool::cleanup()
{
    HttpConnectionHandler* removed = nullptr;
    qsizetype remaining = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int idle = 0;
        for (int i = 0; i < m_handlers.size(); ++i) {
            // Only free handlers are counted, and the one that takes the count past minThreads is
            // removed; with minThreads 2 and three free handlers, the third is deleted and the
            // rest wait for later runs.
            if (!m_handlers[i]->isBusy() && ++idle > m_config.minThreads) {
                removed = m_handlers.takeAt(i);
                break;
            }
        }
        remaining = m_handlers.size();
    }
    if (removed) {
        delete removed; // not busy and out of the list, so no connection can reach it
        qDebug("HttpConnectionHandlerPool: Removed connection handler (%p), pool size is now %lli",
               static_cast<void*>(removed), static_cast<long long>(remaining));
    }
}

void HttpConnectionHandlerPool::setAccessPolicy(std::shared_ptr<const HttpAccessPolicy> policy)
{
    // A null policy becomes a default-constructed one, so accessPolicy() never returns null.
    if (!policy)
        policy = std::make_shared<const HttpAccessPolicy>();
    std::lock_guard<std::mutex> lock(m_policyMutex);
    m_policy = std::move(policy);
}

std::shared_ptr<const HttpAccessPolicy> HttpConnectionHandlerPool::accessPolicy() const
{
    std::lock_guard<std::mutex> lock(m_policyMutex);
    return m_policy;
}

int HttpConnectionHandlerPool::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handlers.size();
}

int HttpConnectionHandlerPool::busyCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int busy = 0;
    for (HttpConnectionHandler* handler : m_handlers)
        busy += handler->isBusy() ? 1 : 0;
    return busy;
}

int HttpConnectionHandlerPool::idleConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int idle = 0;
    for (HttpConnectionHandler* handler : m_handlers)
        idle += handler->isBusy() && handler->isIdleConnection() ? 1 : 0;
    return idle;
}
