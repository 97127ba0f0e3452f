/*
 * Fallback request handler whose service() logs the request line, complains that it was not
 * overridden and answers 501.
 */
#include "httprequesthandler.h"

#include "httprequest.h"
#include "httpresponse.h"

HttpRequestHandler::HttpRequestHandler(QObject* parent) : QObject(parent) {}

HttpRequestHandler::~HttpRequestHandler() = default;

void HttpRequestHandler::service(HttpRequest& request, HttpResponse& response)
{
    qDebug("HttpRequestHandler: request=%s %s %s", request.getMethod().constData(),
           request.getPath().constData(), request.getVersion().constData());
    qCritical("HttpRequestHandler: you need to override the service() function");
    response.setStatus(501, "not implemented");
    // Because lastPart is set, the body goes out with its Content-Length in a single write.
    response.write("501 not implemented", true);
}
