#pragma once

#include "api/http/httprequesthandler.h"

class NHttpServer;

// Hands every admitted request to the command server's HTTP dispatch.
class NHttpRequestHandler : public HttpRequestHandler
{
    Q_OBJECT
public:
    explicit NHttpRequestHandler(NHttpServer* server, QObject* parent = nullptr);

    void service(HttpRequest& request, HttpResponse& response) override;

private:
    NHttpServer* m_server;
};
