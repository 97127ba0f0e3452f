#pragma once

#include "httpserverconfig.h"

#include <QTcpServer>

#include <memory>

class HttpAccessPolicy;
class HttpConnectionHandlerPool;
class HttpRequestHandler;
class QSettings;

// Accepts TCP connections and hands each to a pooled connection handler; answers 503 when the
// pool is exhausted. It binds to the loopback interface unless the "host" setting names an
// address ("any" for every interface, which only serves other machines together with an access
// policy in network mode).
class HttpListener : public QTcpServer
{
    Q_OBJECT
public:
    // Listens at once; isListening() tells whether that worked.
    HttpListener(const QSettings& settings, HttpRequestHandler* requestHandler, QObject* parent = nullptr);
    HttpListener(const HttpServerConfig& config, HttpRequestHandler* requestHandler,
                 QObject* parent = nullptr);
    ~HttpListener() override;

    void listen();
    void close();

    // Replaces the policy every following request is checked against.
    void setAccessPolicy(const HttpAccessPolicy& policy);
    std::shared_ptr<const HttpAccessPolicy> accessPolicy() const;
    HttpConnectionHandlerPool* pool() const { return m_pool; }
    const HttpServerConfig& config() const { return m_config; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    HttpServerConfig m_config;
    HttpRequestHandler* m_requestHandler;
    HttpConnectionHandlerPool* m_pool = nullptr;
    std::shared_ptr<const HttpAccessPolicy> m_policy;
};
