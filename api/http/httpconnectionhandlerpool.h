#pragma once

#include "httpserverconfig.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <mutex>

class HttpAccessPolicy;
class HttpConnectionHandler;
class HttpRequestHandler;

// Up to maxThreads connection handlers, each with its own thread. A handler that finishes its
// connection is reused; the clean-up timer removes one idle handler per run while more than
// minThreads are idle.
//
// When every handler is busy, a handler whose connection sits idle between requests gives it up
// for the new client, so that a flood of idle keep-alive connections cannot lock clients out.
// The access policy is read by the handlers for every request and may be replaced at any time.
class HttpConnectionHandlerPool : public QObject
{
    Q_OBJECT
public:
    HttpConnectionHandlerPool(const HttpServerConfig& config, HttpRequestHandler* requestHandler,
                              QObject* parent = nullptr);
    ~HttpConnectionHandlerPool() override;

    // A handler now marked busy, or null when all maxThreads handlers serve active requests.
    // takeOver is set when the handler must give up its idle connection for the new one.
    HttpConnectionHandler* getConnectionHandler(bool& takeOver);

    void setAccessPolicy(std::shared_ptr<const HttpAccessPolicy> policy);
    std::shared_ptr<const HttpAccessPolicy> accessPolicy() const;

    int size() const;
    int busyCount() const;
    // Busy handlers whose connection waits between requests (those a new client may take over).
    int idleConnectionCount() const;

private:
    void cleanup();

    HttpServerConfig m_config;
    HttpRequestHandler* m_requestHandler;
    // std::mutex rather than QMutex: ThreadSanitizer sees its locking, so the handlers handed
    // between the listener's thread and readers elsewhere are visibly guarded.
    mutable std::mutex m_mutex; // guards m_handlers
    QList<HttpConnectionHandler*> m_handlers;
    mutable std::mutex m_policyMutex;
    std::shared_ptr<const HttpAccessPolicy> m_policy;
    QTimer m_cleanupTimer;
};
