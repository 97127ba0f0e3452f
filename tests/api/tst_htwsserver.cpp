// The command server against real clients: curl for HTTP, python3-websockets for WebSocket. The
// server runs in this test's thread with sample commands and a fake topic source; each client is
// a process of its own (Debian's /usr/bin/python3, which has python3-websockets) while the event
// loop serves it.

#include "apitestcommands.h"
#include "faketopicsource.h"
#include "tests/api/clientprocess.h"

#include "api/help.h"
#include "api/htwscommandcategory.h"
#include "api/htwspushhub.h"
#include "api/htwsserver.h"
#include "api/subscribe.h"
#include "api/unsubscribe.h"

#include "api/http/httpaccesspolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives a live HTWSServer from outside client processes: curl talks to the HTTP port and a Python
// script to the WebSocket port, each run through runClientProcess while this thread's event loop
// keeps serving. initTestCase builds one server for the whole run and gives it the sample
// commands, two push topics, subscribe and unsubscribe. It also writes a web folder holding an
// index page, with a file just outside it, and attaches the fake topic source to the server's push
// hub. Each test reads back status, headers or JSON lines from the client and compares them, using
// the curl, webSocket and webSocketAt helpers to turn raw output into structured answers.
// networkModeNeedsToken swaps the server's access policy and puts the default back before it
// returns, so tests that run later still get loopback-only access.
const QString clientScript = QStringLiteral(TALVIMARK_API_TEST_DIR "/wsclient.py");

// One curl exchange split into parts. When curl prints nothing, as when no server listens, status
// stays 0 because toInt on an empty slice fails; networkModeNeedsToken relies on that.
struct CurlAnswer
{
    int status = 0;
    QByteArray headers;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so member checks on it fail instead
    // of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

} // namespace

class TestHTWSServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void httpAnswers_data();
    void httpAnswers();
    void httpStaticFilesAndReference();
    void sampleArraysSameOnEveryPath();
    void webSocketAnswersInArrivalOrder();
    void webSocketOrigin_data();
    void webSocketOrigin();
    void webSocketMessageSize_data();
    void webSocketMessageSize();
    void binaryEcho();
    void subscribeErrors_data();
    void subscribeErrors();
    void pushesWithoutGaps();
    void slowSubscriberDropped();
    void slowReaderDisconnected();
    void httpAndWebSocketAtOnce();
    void floodingClientDisconnected_data();
    void floodingClientDisconnected();
    void networkModeNeedsToken();

private:
    CurlAnswer curl(const QString& target, const QStringList& extra = {},
                    const QString& host = QStringLiteral("127.0.0.1"));
    QList<QJsonObject> webSocket(const QStringList& args, int timeoutMs = 30000);
    QList<QJsonObject> webSocketAt(const QString& address, const QStringList& args, int timeoutMs = 30000);

    QTemporaryDir m_dir;
    // Built with 2. The tests treat node indices 5 and 7 as indices that do not exist.
    FakeEngines m_engines{2};
    // Owned by hand and deleted in cleanupTestCase. The category and every command are created
    // with the server as their parent.
    HTWSServer* m_server = nullptr;
    // Built on the server's push hub, so it must be deleted before the server.
    FakeTopicSource* m_source = nullptr;
    // Kept as strings because they are spliced straight into URLs and client arguments.
    QString m_httpPort;
    QString m_wsPort;
};

CurlAnswer TestHTWSServer::curl(const QString& target, const QStringList& extra, const QString& host)
{
    // -s drops curl's progress output and -i puts the response headers in front of the body. The
    // 10 s request cap sits under the 15 s process cap, so a hung server fails the test instead of
    // blocking it.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--max-time"),
                     QStringLiteral("10")};
    args << extra << QStringLiteral("http://") + host + QLatin1Char(':') + m_httpPort + target;
    const QByteArray output = runClientProcess(QStringLiteral("curl"), args, 15000);
    CurlAnswer answer;
    // With -i the header block ends at the first blank line. For "HTTP/1.1 200
    // OK\r\n...\r\n\r\n{...}", the body starts four bytes past the split. With no separator, split
    // is -1, so left(-1) keeps the whole output as headers and the body is empty.
    const int split = output.indexOf("\r\n\r\n");
    answer.headers = output.left(split);
    answer.body = split < 0 ? QByteArray() : output.mid(split + 4);
    // Offset 9 skips the nine characters of "HTTP/1.1 ", so the three digits read here are the
    // status code, e.g. "200".
    answer.status = output.mid(9, 3).toInt();
    return answer;
}

QList<QJsonObject> TestHTWSServer::webSocket(const QStringList& args, int timeoutMs)
{
    // Passes the bare WebSocket port as the address argument. webSocketAt is used where a host has
    // to go with it.
    return webSocketAt(m_wsPort, args, timeoutMs);
}

QList<QJsonObject> TestHTWSServer::webSocketAt(const QString& address, const QStringList& args, int timeoutMs)
{
    // The script path comes first, then the address, then the mode and its arguments. jsonLines
    // turns the client's output into objects, and the tests compare the list's size with the
    // number of answers they expect.
    const QByteArray output = runClientProcess(QStringLiteral("/usr/bin/python3"),
                                               QStringList{clientScript, address} + args, timeoutMs);
    return jsonLines(output);
}

void TestHTWSServer::initTestCase()
{
    const QString web = m_dir.path() + QStringLiteral("/web");
    // The real ports are read back after start and must not be 0.
    m_server = new HTWSServer(0, 0, web, QStringLiteral("TM"));
    m_server->setReferenceTemplatePath(QStringLiteral(":/API/TalvimarkProAPI.proto.html"));
    auto* category = new HTWSCommandCategory(QStringLiteral("Samples"), QString(), {}, m_server);
    m_server->addCategory(category);
    m_server->addCommand(new EchoArgs(m_server, category));
    m_server->addCommand(new NodeData(&m_engines, m_server, category));
    m_server->addCommand(new BigAnswer(m_server, category));
    m_server->addCommand(new SampleArrays(m_server, category));
    HTWSPushHub* hub = m_server->pushHub();
    hub->registerTopic(QStringLiteral("counter"), QStringLiteral("running sample indices"));
    hub->registerTopic(QStringLiteral("bulk"), QStringLiteral("large blocks"));
    m_server->addCommand(new Subscribe(hub, &m_engines, m_server, category));
    m_server->addCommand(new Unsubscribe(hub, &m_engines, m_server, category));
    // Runs after every command and topic is registered, because /api must list EchoArgs, Subscribe
    // and the counter topic's description.
    m_server->updateCommandReference();
    QVERIFY(m_server->start());
    m_httpPort = QString::number(m_server->portHTTP());
    m_wsPort = QString::number(m_server->portWebSocket());
    QVERIFY(m_httpPort != QLatin1String("0") && m_wsPort != QLatin1String("0"));

    QFile index(web + QStringLiteral("/index.html"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("<html>our page</html>");
    index.close();
    // Written in the parent of the web folder, so the path-escape checks have something that could
    // leak.
    QFile secret(m_dir.path() + QStringLiteral("/secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("outside the web folder");
    // Created last, once both topics exist on the hub it publishes to.
    m_source = new FakeTopicSource(hub);
}

void TestHTWSServer::cleanupTestCase()
{
    // Source before server, because the source was built on the server's hub.
    delete m_source;
    delete m_server;
}

void TestHTWSServer::httpAnswers_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    // Only the members listed here are compared; any other member of the answer is ignored. Rows
    // with a status other than 200 leave this empty, since the test returns after the status
    // check.
    QTest::addColumn<QJsonObject>("expected"); // members the answer must have
    QTest::newRow("hello") << "/hello" << QStringList() << 200
                           << QJsonObject{{"hello", "there"}, {"result", true}};
    // The path is matched in any case and reported in lower case. %2F decodes to "/", a bare "b"
    // becomes an empty string, and referrer 0 marks HTTP.
    QTest::newRow("command in any case, query decoded")
        << "/EchoArgs?a=x%2Fy&b" << QStringList() << 200
        << QJsonObject{{"command", "echoargs"},
                       {"result", true},
                       {"referrer", 0},
                       {"args", QJsonObject{{"a", "x/y"}, {"b", ""}}}};
    // An unknown command still gets status 200; the failure shows only as result false.
    QTest::newRow("unsupported path")
        << "/nosuch" << QStringList() << 200
        << QJsonObject{{"command", "nosuch"},
                       {"result", false},
                       {"error", "Unsupported command 'nosuch'. Please use 'help' command "
                                 "to see the list of supported commands"}};
    QTest::newRow("node error") << "/nodedata?node=5" << QStringList() << 200
                                << QJsonObject{{"result", false},
                                               {"error", "This node index does not exist"}};
    // --data-binary sends "12345" unchanged, so the command sees a body of 5 bytes.
    QTest::newRow("body reaches the command") << "/echoargs" << QStringList{"--data-binary", "12345"} << 200
                                              << QJsonObject{{"result", true}, {"bodySize", 5}};
    QTest::newRow("subscribe needs a WebSocket")
        << "/subscribe?topic=counter" << QStringList() << 200
        << QJsonObject{{"result", false},
                       {"error", "Pushes need a WebSocket connection: send this command over WebSocket"}};
    // Browsers and DNS rebinding: the stack's access policy guards the commands too.
    QTest::newRow("foreign Origin refused")
        << "/echoargs" << QStringList{"-H", "Origin: http://evil.example"} << 403 << QJsonObject();
    // Each forged header alone is enough for a 403 with no JSON body.
    QTest::newRow("cross-site fetch refused")
        << "/echoargs" << QStringList{"-H", "Sec-Fetch-Site: cross-site"} << 403 << QJsonObject();
    QTest::newRow("rebound Host refused")
        << "/echoargs" << QStringList{"-H", "Host: evil.example"} << 403 << QJsonObject();
}

void TestHTWSServer::httpAnswers()
{
    QFETCH(QString, target);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(QJsonObject, expected);
    const CurlAnswer answer = curl(target, extra);
    QCOMPARE(answer.status, status);
    // Refused requests carry no command answer to inspect.
    if (status != 200)
        return;
    QVERIFY2(answer.headers.contains("Content-Type: text/json; charset=UTF-8"), answer.headers.constData());
    const QJsonObject json = answer.json();
    // Compares only the keys in expected, and names the failing key together with the body.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(json.value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(" in ") + answer.body));
    // A missing time member reads as an empty string, which gives an invalid date, so every answer
    // must carry a time in this format.
    QVERIFY(QDateTime::fromString(json.value(QStringLiteral("time")).toString(),
                                  QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz"))
                .isValid());
    QVERIFY(!answer.body.contains('\n')); // compact without "pretty"
}

void TestHTWSServer::httpStaticFilesAndReference()
{
    const CurlAnswer pretty = curl(QStringLiteral("/echoargs?pretty"));
    // With pretty, members are indented by four spaces on lines of their own.
    QVERIFY(pretty.body.contains("\n    \"command\": \"echoargs\""));

    // The root path serves index.html from the web folder as HTML.
    const CurlAnswer index = curl(QStringLiteral("/"));
    QCOMPARE(index.body, QByteArray("<html>our page</html>"));
    QVERIFY(index.headers.contains("Content-Type: text/html; charset=UTF-8"));
    // Outside the web folder: the JSON answer, never the file.
    for (const QString& target : {QStringLiteral("/../secret.txt"), QStringLiteral("/%2e%2e/secret.txt")}) {
        // --path-as-is stops curl from collapsing the dot segments, so the server receives "/../"
        // raw in one target and percent-encoded in the other.
        const CurlAnswer escaped = curl(target, {QStringLiteral("--path-as-is")});
        QVERIFY2(!escaped.body.contains("outside"), qPrintable(target));
    }

    const CurlAnswer reference = curl(QStringLiteral("/api"));
    QCOMPARE(reference.status, 200);
    QVERIFY(reference.headers.contains("Content-Type: text/html; charset=UTF-8"));
    // The declared Content-Length must equal the body length curl actually received.
    QVERIFY(reference.headers.contains("Content-Length: " + QByteArray::number(reference.body.size())));
    QVERIFY(reference.body.contains("<h2>1. Samples</h2>"));
    QVERIFY(reference.body.contains(">EchoArgs</cmd>"));
    QVERIFY(reference.body.contains(">Subscribe</cmd>"));
    QVERIFY(reference.body.contains("counter (running sample indices)"));
    // The reference page names localhost with the HTTP port the server really bound.
    QVERIFY(reference.body.contains("localhost:" + m_httpPort.toUtf8()));
}

void TestHTWSServer::sampleArraysSameOnEveryPath()
{
    // Compact HTTP answers write sample arrays straight to text; pretty ones and WebSocket answers
    // go through QJsonDocument. Clients must not be able to tell.
    const QJsonValue expected = BaseDeredoCoreNodeCommand::channelWiseToJson(SampleArrays::samples());
    const CurlAnswer compact = curl(QStringLiteral("/samplearrays"));
    QCOMPARE(compact.status, 200);
    QVERIFY(compact.headers.contains("Content-Length: " + QByteArray::number(compact.body.size())));
    // The compact answer is compared byte for byte up to result: members in key order command,
    // data, next, result.
    QVERIFY(compact.body.startsWith("{\"command\":\"samplearrays\",\"data\":" +
                                    QJsonDocument(expected.toArray()).toJson(QJsonDocument::Compact) +
                                    ",\"next\":2500,\"result\":true,"));
    const CurlAnswer pretty = curl(QStringLiteral("/samplearrays?pretty"));
    QVERIFY(pretty.body.contains("\n"));
    const QList<QJsonObject> overWebSocket =
        webSocket({QStringLiteral("send"), QStringLiteral("samplearrays")});
    QCOMPARE(overWebSocket.size(), 1);
    // Whichever path produced it, each answer must parse to the same data array.
    for (const QJsonObject& answer : {compact.json(), pretty.json(), overWebSocket.first()}) {
        QCOMPARE(answer.value(QStringLiteral("data")), expected);
        QCOMPARE(answer.value(QStringLiteral("result")), QJsonValue(true));
    }
}

void TestHTWSServer::webSocketAnswersInArrivalOrder()
{
    // The messages mix forms: a plain name, a JSON object with an upper-case command and a numeric
    // node, a query form, broken JSON and an unknown command. After them come 200 numbered echoes.
    QStringList messages{QStringLiteral("EchoArgs"), QStringLiteral("{\"command\":\"ECHOARGS\",\"node\":1}"),
                         QStringLiteral("echoargs?node=1&x"), QStringLiteral("{broken"),
                         QStringLiteral("nosuch")};
    for (int i = 0; i < 200; ++i)
        messages << QStringLiteral("echoargs?i=%1").arg(i);
    // Answers are checked by position, so a reordered or lost answer shifts every index after it
    // and fails.
    const QList<QJsonObject> answers = webSocket(QStringList{QStringLiteral("send")} + messages);
    QCOMPARE(answers.size(), messages.size());
    QCOMPARE(answers[0].value(QStringLiteral("command")).toString(), QStringLiteral("echoargs"));
    QCOMPARE(answers[0].value(QStringLiteral("referrer")).toInt(), int(ReferrerWebSocket));
    // The JSON number 1 arrives in args as the string "1", the same as the query form gives.
    QCOMPARE(answers[1].value(QStringLiteral("args")).toObject(), (QJsonObject{{"node", "1"}}));
    QCOMPARE(answers[2].value(QStringLiteral("args")).toObject(), (QJsonObject{{"node", "1"}, {"x", ""}}));
    // Broken JSON still gets an answer, with jsonError and result false, which keeps the positions
    // aligned. The default of true makes a missing result fail too.
    QVERIFY(answers[3].contains(QStringLiteral("jsonError")));
    QCOMPARE(answers[3].value(QStringLiteral("result")).toBool(true), false);
    QCOMPARE(answers[4].value(QStringLiteral("result")).toBool(true), false);
    for (int i = 0; i < 200; ++i) {
        const QJsonObject& answer = answers[5 + i];
        QCOMPARE(answer.value(QStringLiteral("args")).toObject().value(QStringLiteral("i")).toString(),
                 QString::number(i));
        QVERIFY(answer.value(QStringLiteral("result")).toBool());
        QVERIFY(answer.contains(QStringLiteral("time")));
    }
}

void TestHTWSServer::webSocketOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no Origin (a script)") << QString() << QString() << true;
    // The %1 placeholder is filled with the HTTP port when the test runs. An empty host column
    // leaves the client's own Host header.
    QTest::newRow("our own pages") << QStringLiteral("http://localhost:%1") << QString() << true;
    QTest::newRow("foreign site") << QStringLiteral("http://evil.example") << QString() << false;
    // Port 1 is not the server's HTTP port, so localhost alone is not enough to be accepted.
    QTest::newRow("another local port") << QStringLiteral("http://localhost:1") << QString() << false;
    QTest::newRow("rebound Host") << QString() << QStringLiteral("evil.example") << false;
}

void TestHTWSServer::webSocketOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    QStringList args{QStringLiteral("origin"),
                     origin.contains(QLatin1String("%1")) ? origin.arg(m_httpPort) : origin};
    if (!host.isEmpty())
        args << host;
    const QList<QJsonObject> answers = webSocket(args);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].value(QStringLiteral("accepted")).toBool(), accepted);
    if (accepted)
        QVERIFY(answers[0].value(QStringLiteral("result")).toBool());
}

void TestHTWSServer::webSocketMessageSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("closed");
    // The two sizes sit 100 bytes on either side of 1 MiB.
    QTest::newRow("just under 1 MiB") << 1024 * 1024 - 100 << false;
    QTest::newRow("over 1 MiB") << 1024 * 1024 + 100 << true;
}

void TestHTWSServer::webSocketMessageSize()
{
    QFETCH(int, size);
    QFETCH(bool, closed);
    const QList<QJsonObject> answers = webSocket({QStringLiteral("big"), QString::number(size)});
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].value(QStringLiteral("closed")).toBool(), closed);
    if (closed)
        QCOMPARE(answers[0].value(QStringLiteral("code")).toInt(), 1009); // message too big
    else
        QCOMPARE(answers[0].value(QStringLiteral("size")).toInt(), size - 40);
}

void TestHTWSServer::binaryEcho()
{
    const QList<QJsonObject> answers = webSocket({QStringLiteral("binary")});
    QCOMPARE(answers.size(), 1);
    // The client sends one report, and its equal member must be true.
    QVERIFY(answers[0].value(QStringLiteral("equal")).toBool());
}

void TestHTWSServer::subscribeErrors_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    // The topics are listed as "bulk, counter" although counter was registered first, so the
    // message does not follow registration order.
    QTest::newRow("no topic") << "subscribe"
                              << "Provide 'topic', one of: bulk, counter";
    QTest::newRow("unknown topic") << "subscribe?topic=nope"
                                   << "Unknown topic 'nope', use one of: bulk, counter";
    // The topic is valid here, so the failure comes from the node index alone.
    QTest::newRow("no such node") << "subscribe?topic=counter&node=7"
                                  << "This node index does not exist";
}

void TestHTWSServer::subscribeErrors()
{
    QFETCH(QString, message);
    QFETCH(QString, error);
    const QList<QJsonObject> answers = webSocket({QStringLiteral("send"), message});
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].value(QStringLiteral("result")).toBool(true), false);
    QCOMPARE(answers[0].value(QStringLiteral("error")).toString(), error);
}

void TestHTWSServer::pushesWithoutGaps()
{
    // The spy is attached before the client subscribes, so both the rise and the fall of demand
    // are recorded.
    QSignalSpy demand(m_server->pushHub(), &HTWSPushHub::demandChanged);
    const double seconds = 4.0;
    const QList<QJsonObject> answers = webSocket({QStringLiteral("subscribe"), QStringLiteral("counter"),
                                                  QStringLiteral("0"), QString::number(seconds)});
    QCOMPARE(answers.size(), 1);
    const QJsonObject report = answers[0];
    QCOMPARE(report.value(QStringLiteral("answer")).toObject().value(QStringLiteral("result")).toBool(),
             true);
    // A missing gaps member reads as -1 and fails.
    QCOMPARE(report.value(QStringLiteral("gaps")).toInt(-1), 0);
    // 250 Hz for the time the client listened, less its start-up: most samples must be there.
    const int samples = report.value(QStringLiteral("samples")).toInt();
    // At FakeTopicSource::rate over 4 seconds, more than 80% of the expected samples must arrive;
    // at 250 Hz that means more than 800.
    QVERIFY2(samples > seconds * FakeTopicSource::rate * 0.8, qPrintable(QString::number(samples)));
    QVERIFY(report.value(QStringLiteral("pushes")).toInt() > 10);
    // For the record only (no timing is asserted): publish-to-receipt time across threads and
    // processes, in milliseconds.
    qInfo("push latency: median %.2f ms, p99 %.2f ms",
          report.value(QStringLiteral("latencyMedianMs")).toDouble(),
          report.value(QStringLiteral("latencyP99Ms")).toDouble());
    // The first subscriber raised the demand and its leaving ended it.
    QTRY_COMPARE(demand.count(), 2);
    // The signal's third argument is the demand flag: true when the first subscriber arrives,
    // false when the last one leaves.
    QCOMPARE(demand[0].at(2).toBool(), true);
    QCOMPARE(demand[1].at(2).toBool(), false);
    // QTRY above waits for the server's event loop to process the close; by then no subscriber is
    // left on counter for node 0.
    QCOMPARE(m_server->pushHub()->subscriberCount(QStringLiteral("counter"), 0), 0);
}

void TestHTWSServer::slowSubscriberDropped()
{
    // The client subscribes to bulk and reads slowly. It reports the dropped push it received and
    // whether a later command still got an answer.
    const QList<QJsonObject> answers =
        webSocket({QStringLiteral("slowpushes"), QStringLiteral("bulk"), QStringLiteral("4")});
    QCOMPARE(answers.size(), 1);
    const QJsonObject dropped = answers[0].value(QStringLiteral("dropped")).toObject();
    QCOMPARE(dropped.value(QStringLiteral("push")).toString(), QStringLiteral("dropped"));
    // The dropped push lists exactly the subscriptions the server removed, here bulk on node 0.
    QCOMPARE(dropped.value(QStringLiteral("subscriptions")).toArray(),
             (QJsonArray{QJsonObject{{"topic", "bulk"}, {"node", 0}}}));
    QVERIFY(answers[0].value(QStringLiteral("afterwards")).toBool()); // the connection still works
    QCOMPARE(m_server->pushHub()->subscriberCount(QStringLiteral("bulk"), 0), 0);
}

void TestHTWSServer::slowReaderDisconnected()
{
    // 60 answers of 512 KiB (30 MiB) that the client does not read: more than the backlog allows.
    const QList<QJsonObject> answers = webSocket({QStringLiteral("slowanswers"), QStringLiteral("60"),
                                                  QString::number(512 * 1024), QStringLiteral("3")});
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers[0].value(QStringLiteral("disconnected")).toBool());
    // Fewer than 60 received shows the server cut the connection before sending every answer.
    QVERIFY(answers[0].value(QStringLiteral("received")).toInt() < 60);
    // The server notices the close in its event loop, so the count is polled until it reaches 0.
    QTRY_COMPARE(m_server->clientCount(), 0);
}

void TestHTWSServer::httpAndWebSocketAtOnce()
{
    // Commands run on HTTP connection threads while the server's thread runs WebSocket commands
    // and pushes: every answer must still be whole and right (and ThreadSanitizer builds see the
    // two sides meet).
    QStringList urls;
    for (int i = 0; i < 60; ++i)
        urls << QStringLiteral("http://127.0.0.1:%1/echoargs?i=%2").arg(m_httpPort).arg(i);
    // Started as a detached QProcess so its requests run while the WebSocket client below is
    // served.
    QProcess http;
    http.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("--parallel"),
                                                   QStringLiteral("--parallel-max"), QStringLiteral("8")} +
                                           urls);
    QStringList messages{QStringLiteral("send")};
    for (int i = 0; i < 100; ++i)
        messages << QStringLiteral("echoargs?w=%1").arg(i);
    const QList<QJsonObject> answers = webSocket(messages);
    QCOMPARE(answers.size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(answers[i].value(QStringLiteral("args")).toObject().value(QStringLiteral("w")).toString(),
                 QString::number(i));
    QTRY_COMPARE_WITH_TIMEOUT(http.state(), QProcess::NotRunning, 20000);
    // Compact answers follow each other without separators: "}{".
    const QList<QByteArray> bodies = http.readAllStandardOutput().replace("}{", "}\n{").split('\n');
    QSet<QString> seen;
    for (const QByteArray& body : bodies) {
        const QJsonObject answer = QJsonDocument::fromJson(body).object();
        QVERIFY2(answer.value(QStringLiteral("result")).toBool(), body.constData());
        seen.insert(answer.value(QStringLiteral("args")).toObject().value(QStringLiteral("i")).toString());
    }
    // Collected in a set, so 60 entries means each index 0 to 59 came back at least once.
    QCOMPARE(seen.size(), 60);
}

void TestHTWSServer::floodingClientDisconnected_data()
{
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("disconnected");
    // One row sends exactly the per-client limit and the other three times it.
    QTest::newRow("within the queue limit") << int(HTWSServer::maxQueuedPerClient) << false;
    QTest::newRow("beyond it") << int(HTWSServer::maxQueuedPerClient) * 3 << true;
}

void TestHTWSServer::floodingClientDisconnected()
{
    // All messages arrive before the queue's next tick: past the limit the queue would grow with
    // whatever a client sends.
    QFETCH(int, messages);
    QFETCH(bool, disconnected);
    const QList<QJsonObject> answers = webSocket({QStringLiteral("flood"), QString::number(messages)});
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].value(QStringLiteral("disconnected")).toBool(), disconnected);
    if (!disconnected)
        QCOMPARE(answers[0].value(QStringLiteral("answers")).toInt(), messages);
    // In both rows the client ends its connection, and the server must drop it from its count.
    QTRY_COMPARE(m_server->clientCount(), 0);
}

void TestHTWSServer::networkModeNeedsToken()
{
    QString own;
    // Keeps the last non-loopback IPv4 address found; the test skips if there is none.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            own = address.toString();
    }
    if (own.isEmpty())
        QSKIP("this machine has no address besides loopback");
    // By default nothing listens there.
    QCOMPARE(curl(QStringLiteral("/hello"), {}, own).status, 0);
    const QList<QJsonObject> nothing =
        webSocketAt(own + QLatin1Char(':') + m_wsPort, {QStringLiteral("token")});
    QCOMPARE(nothing.size(), 1);
    QVERIFY(nothing[0].contains(QStringLiteral("connectError")));

    HttpAccessPolicy network;
    // Network mode turns on outside access, but only for requests that carry this token.
    network.setNetworkMode(true, "install-token");
    m_server->setAccessPolicy(network);
    const QString wsAddress = own + QLatin1Char(':') + m_wsPort;
    // A missing token and a wrong token are both refused with a 4xx or 5xx status.
    QVERIFY(curl(QStringLiteral("/echoargs"), {}, own).status >= 400);
    QVERIFY(curl(QStringLiteral("/echoargs"),
                 {QStringLiteral("-H"), QStringLiteral("X-Talvimark-Token: wrong")}, own)
                .status >= 400);
    const CurlAnswer withToken =
        curl(QStringLiteral("/echoargs"),
             {QStringLiteral("-H"), QStringLiteral("X-Talvimark-Token: install-token")}, own);
    QCOMPARE(withToken.status, 200);
    QVERIFY(withToken.json().value(QStringLiteral("result")).toBool());
    // The WebSocket side checks the same token: a wrong one is not accepted and the right one is.
    QList<QJsonObject> refused = webSocketAt(wsAddress, {QStringLiteral("token"), QStringLiteral("wrong")});
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0].value(QStringLiteral("accepted")).toBool(), false);
    QList<QJsonObject> accepted =
        webSocketAt(wsAddress, {QStringLiteral("token"), QStringLiteral("install-token")});
    QCOMPARE(accepted.size(), 1);
    QVERIFY(accepted[0].value(QStringLiteral("accepted")).toBool());
    // Loopback clients need no token, as before.
    QCOMPARE(curl(QStringLiteral("/hello")).status, 200);

    // Restoring the default policy closes the outside address again, while loopback keeps
    // answering with 200.
    m_server->setAccessPolicy(HttpAccessPolicy());
    QCOMPARE(curl(QStringLiteral("/hello"), {}, own).status, 0);
    QCOMPARE(curl(QStringLiteral("/hello")).status, 200);
}

QTEST_GUILESS_MAIN(TestHTWSServer)
#include "tst_htwsserver.moc"
