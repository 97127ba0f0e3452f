// Feeds arbitrary text to the command dispatch the way a WebSocket text message reaches it (JSON
// object or "command?key=value" text), and to the HTTP query parser. Whatever the text, the answer
// must be one object with a boolean "result" and a "time", a found command must be named in
// lower case, and a failure must say why (except a node command refusing a body).
#include "fuzz/fuzzaccepted.h"
#include "tests/api/apitestcommands.h"

#include "api/htwscommandcategory.h"
#include "api/htwspushhub.h"
#include "api/htwsserver.h"
#include "api/nhttpserver.h"
#include "api/subscribe.h"
#include "api/unsubscribe.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

HTWSServer* server()
{
    static FakeEngines engines(2);
    // Destroyed at exit (before the application object), so the leak check sees only real leaks.
    static std::unique_ptr<HTWSServer> instance([] {
        engines.at(0).started = true;
        engines.at(0).grab = true;
        auto* s =
            new HTWSServer(0, 0, QStringLiteral("/nonexistent/talvimark-fuzz-web"), QStringLiteral("TM"));
        auto* category = new HTWSCommandCategory(QStringLiteral("Fuzz"), QString(), {}, s);
        s->addCategory(category);
        s->addCommand(new EchoArgs(s, category));
        s->addCommand(new NodeData(&engines, s, category));
        s->addCommand(new AlwaysFails(s, category));
        s->pushHub()->registerTopic(QStringLiteral("counter"), QStringLiteral("test"));
        s->addCommand(new Subscribe(s->pushHub(), &engines, s, category));
        s->addCommand(new Unsubscribe(s->pushHub(), &engines, s, category));
        s->updateCommandReference();
        return s;
    }());
    return instance.get();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QJsonObject answer = server()->processAnyMessage(message, QByteArray());
    check(answer.value(QStringLiteral("result")).isBool());
    check(answer.value(QStringLiteral("time")).isString());
    if (answer.contains(QStringLiteral("command"))) {
        const QString command = answer.value(QStringLiteral("command")).toString();
        check(command == command.toLower());
    }
    if (answer.value(QStringLiteral("result")).toBool())
        fuzz::noteAccepted();
    else
        check(answer.value(QStringLiteral("error")).isString());

    NHttpServer::parseUrl(message);
    return 0;
}
