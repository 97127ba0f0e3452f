#pragma once

#include <QObject>

class HttpRequest;
class HttpResponse;

// What the stack calls for every complete, admitted request. One instance serves every
// connection thread at once, so service() must be safe to call from several threads.
class HttpRequestHandler : public QObject
{
    Q_OBJECT
public:
    explicit HttpRequestHandler(QObject* parent = nullptr);
    ~HttpRequestHandler() override;

    // The base version answers 501.
    virtual void service(HttpRequest& request, HttpResponse& response);
};
