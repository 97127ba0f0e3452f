/*
 * Forwards each request, with its path decoded from UTF-8, to the server's action dispatch; a null
 * server leaves the response untouched.
 */
#include "nhttprequesthandler.h"

#include "api/http/httprequest.h"
#include "nhttpserver.h"

NHttpRequestHandler::NHttpRequestHandler(NHttpServer* server, QObject* parent)
    : HttpRequestHandler(parent), m_server(server)
{
}

void NHttpRequestHandler::service(HttpRequest& request, HttpResponse& response)
{
    if (m_server)
        m_server->action(QString::fromUtf8(request.getPath()), request, response);
}
