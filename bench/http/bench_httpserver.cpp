// A server on our HTTP stack for bench/http/run_bench.sh: answers every request with the small
// JSON object /hello gets from the application, built afresh each time like a real answer.
// Usage: bench_httpserver <port>; prints "listening <port>" and serves until killed.
#include "api/http/httplistener.h"
#include "api/http/httprequest.h"
#include "api/http/httprequesthandler.h"
#include "api/http/httpresponse.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

class HelloHandler : public HttpRequestHandler
{
public:
    void service(HttpRequest&, HttpResponse& response) override
    {
        QJsonObject answer;
        answer.insert(QStringLiteral("hello"), QStringLiteral("there"));
        answer.insert(QStringLiteral("result"), true);
        answer.insert(QStringLiteral("time"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz")));
        response.setHeader("Content-Type", "text/json; charset=UTF-8");
        response.write(QJsonDocument(answer).toJson(QJsonDocument::Compact), true);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    HttpServerConfig config;
    config.port = quint16(argc > 1 ? QByteArray(argv[1]).toUShort() : 0);
    HelloHandler handler;
    HttpListener listener(config, &handler);
    if (!listener.isListening())
        return 1;
    std::printf("listening %d\n", int(listener.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
