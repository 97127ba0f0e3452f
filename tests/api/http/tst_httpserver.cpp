// The HTTP stack driven over real loopback connections: raw sockets for framing attacks, slow
// clients and floods, curl for ordinary requests.
#include "httptestsupport.h"

#include "api/http/httpconnectionhandlerpool.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the HTTP listener from httptestsupport.h on loopback and talks to it through RawClient,
// plain QTcpSocket and a curl process, checking status codes, bodies, framing, connection closing
// and time limits. A single TestServer, built in initTestCase over a temporary web folder with
// files and symlinks, serves most slots. Tests that need other limits or another bind address
// start their own TestServer. accessChecks swaps the shared server's policy for each row and
// restores a default one. quickConfig shortens the timeouts so deadline tests finish within
// seconds, and the pool tests watch busyCount and idleConnectionCount to see when handlers are
// taken or can be reclaimed.
HttpServerConfig quickConfig()
{
    HttpServerConfig c;
    c.readTimeout = 400;
    c.bodyTimeout = 400;
    c.bodyMinRate = 1000000; // a 100-byte body adds nothing to its deadline
    c.writeTimeout = 300;
    // With this write rate an answer earns no extra time for its size, so the 300 ms write
    // deadline alone decides when a stalled write is dropped.
    c.writeMinRate = 1000000000;
    c.cleanupInterval = 100;
    return c;
}

// extraHeaders must end each line with CRLF, and the final CRLF closes the head. For example
// get("/x", "", 2336) gives "GET /x HTTP/1.1\r\nHost: localhost:2336\r\n\r\n".
QByteArray get(const QByteArray& target, const QByteArray& extraHeaders, quint16 port)
{
    return "GET " + target + " HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\n" +
           extraHeaders + "\r\n";
}

// Sends one byte every intervalMs until the server closes; returns the ms until it did, or -1.
qint64 dripUntilClosed(RawClient& client, const QByteArray& bytes, int intervalMs, int giveUpMs)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < giveUpMs; ++i) {
        if (client.socket.state() != QAbstractSocket::ConnectedState)
            return clock.elapsed();
        // i % size cycles through bytes, so after the last byte it starts again from the first and
        // keeps sending until the close or the give-up time.
        client.socket.write(bytes.mid(i % bytes.size(), 1));
        // There is no event loop here, so each byte is pushed out by waiting for it to be written.
        client.socket.waitForBytesWritten(100);
        // closedWithin both paces the drip at intervalMs and detects that the server has closed.
        if (client.closedWithin(intervalMs))
            return clock.elapsed();
    }
    return -1;
}

} // namespace

class TestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void refusedFraming_data();
    void refusedFraming();
    void servedRequests_data();
    void servedRequests();
    void pipelinedRequestsAnsweredInOrder();
    void connectionReuseFollowsVersion();
    void chunkedAnswerAndHandlerFailure();
    void chunkedBodyOverLimitRefused();
    void curlClient();

    void accessChecks_data();
    void accessChecks();
    void remoteClientNeedsToken();
    void refusedHeadEndsBeforeBody();
    void expectContinue();
    void staticFilesStayInsideWebFolder_data();
    void staticFilesStayInsideWebFolder();

    void headDeadlineIsAbsolute();
    void bodyDeadlineNotRestartedByChunks();
    void idleKeepAliveCloses();
    void clientThatDoesNotReadIsDropped();
    void clientGoneWhileAnswerIsWritten();

    void fullPoolAnswers503AndRecovers();
    void idleFloodDoesNotLockOutClients();

private:
    // Holds the web folder and the outside.txt file beside it for the whole test object.
    QTemporaryDir m_dir;
    QString m_webFolder;
    // Built in initTestCase after the files exist, and released in cleanupTestCase.
    std::unique_ptr<TestServer> m_server;
};

void TestHttpServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_webFolder = m_dir.filePath("web");
    QVERIFY(QDir().mkpath(m_webFolder + "/sub"));
    // Returns false on a short write as well as on a failed open, so QVERIFY catches both.
    auto writeFile = [](const QString& path, const QByteArray& content) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    };
    QVERIFY(writeFile(m_webFolder + "/index.html", "<html>index</html>"));
    QVERIFY(writeFile(m_webFolder + "/sub/page.txt", "page"));
    // "secret" sits beside the web folder. It is reachable only through escape.txt or a ".." path,
    // and the static-file rows expect 404 for both.
    QVERIFY(writeFile(m_dir.filePath("outside.txt"), "secret"));
    QVERIFY(QFile::link(m_dir.filePath("outside.txt"), m_webFolder + "/escape.txt"));
    QVERIFY(QFile::link(m_webFolder + "/sub/page.txt", m_webFolder + "/inner.txt"));
    m_server.reset(new TestServer(quickConfig(), m_webFolder));
    QVERIFY(m_server->listener()->isListening());
    // The shared server's configuration sets no host, and it must listen on a loopback address.
    QVERIFY(m_server->listener()->serverAddress().isLoopback());
}

void TestHttpServer::cleanupTestCase()
{
    m_server.reset();
}

void TestHttpServer::refusedFraming_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray host = "Host: localhost:" + QByteArray::number(m_server->port()) + "\r\n";
    // A request line of two words, with no version, is refused with 400.
    QTest::newRow("two words") << QByteArray("GET /\r\n\r\n") << 400;
    QTest::newRow("lower-case method") << "get / HTTP/1.1\r\n" + host + "\r\n" << 400;
    QTest::newRow("garbage") << QByteArray("\x01\x02 nonsense\r\n\r\n") << 400;
    // Two Content-Length headers are refused even when they agree.
    QTest::newRow("two equal lengths")
        << "POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nab" << 400;
    QTest::newRow("two lengths") << "POST / HTTP/1.1\r\n" + host +
                                        "Content-Length: 2\r\nContent-Length: 5\r\n\r\nab"
                                 << 400;
    // Content-Length together with Transfer-Encoding is refused in either order, and with a coding
    // other than chunked.
    QTest::newRow("length and chunked")
        << "POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
        << 400;
    QTest::newRow("chunked and length")
        << "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n"
        << 400;
    QTest::newRow("length and other coding")
        << "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc" << 400;
    QTest::newRow("length text") << "POST / HTTP/1.1\r\n" + host + "Content-Length: abc\r\n\r\n" << 400;
    QTest::newRow("negative length") << "POST / HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n" << 400;
    // A comma-separated list of lengths is refused, even a list of equal ones.
    QTest::newRow("length list") << "POST / HTTP/1.1\r\n" + host + "Content-Length: 1, 1\r\n\r\na" << 400;
    // A length too large for the integer type gives 400, not a wrapped or truncated length.
    QTest::newRow("overflowing length")
        << "POST / HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999999\r\n\r\n"
        << 400;
    // A repeated Host, an absolute-form target, HTTP/2.0 and CONNECT all give 400.
    QTest::newRow("two hosts") << "GET / HTTP/1.1\r\n" + host + host + "\r\n" << 400;
    QTest::newRow("absolute target") << "GET http://localhost/ HTTP/1.1\r\n" + host + "\r\n" << 400;
    QTest::newRow("version 2") << "GET / HTTP/2.0\r\n" + host + "\r\n" << 400;
    QTest::newRow("connect") << "CONNECT localhost:22 HTTP/1.1\r\n" + host + "\r\n" << 400;
    // refused for size before a byte of the body is read
    QTest::newRow("60 MB announced") << "POST / HTTP/1.1\r\n" + host + "Content-Length: 60000000\r\n\r\n"
                                     << 413;
    // A request line of more than 9000 bytes gives 414.
    QTest::newRow("request line") << "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n" << 414;
    QByteArray manyLines;
    // 101 extra lines plus Host make 102 header lines, beyond the limit of 100, so the answer is
    // 431.
    for (int i = 0; i < 101; ++i)
        manyLines += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("101 header lines") << "GET / HTTP/1.1\r\n" + host + manyLines + "\r\n" << 431;
    QByteArray bigHeaders;
    // Each line is about 3411 bytes, so 20 lines come to about 68,230 bytes (66 KiB). Only 20
    // lines are sent, so the size limit trips, not the line count.
    for (int i = 0; i < 20; ++i)
        bigHeaders += "X-Big-" + QByteArray::number(i) + ": " + QByteArray(3400, 'b') + "\r\n";
    QTest::newRow("66 KiB of headers") << "GET / HTTP/1.1\r\n" + host + bigHeaders + "\r\n" << 431;
}

void TestHttpServer::refusedFraming()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(request);
    const Answer answer = client.read();
    QCOMPARE(answer.status, status);
    // Every refusal carries Connection: close, and the server then closes the socket.
    QCOMPARE(answer.headers.value("connection"), QByteArray("close"));
    QVERIFY(client.closedWithin(2000));
}

void TestHttpServer::servedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("body");
    const QByteArray host = "Host: localhost:" + QByteArray::number(m_server->port()) + "\r\n";
    // Judging by the expected bodies, the handler echoes the method and path, then the parameters
    // sorted by name, one per line, then "body=" and the raw body. "flag" with no '=' gets an
    // empty value.
    QTest::newRow("query") << "GET /cmd?node=1&name=a%20b+c&flag HTTP/1.1\r\n" + host + "\r\n"
                           << QByteArray("GET /cmd\nflag=\nname=a b c\nnode=1\nbody=");
    // %2F in the path decodes to '/', and %20 to a space.
    QTest::newRow("encoded path") << "GET /a%2Fb%20c HTTP/1.1\r\n" + host + "\r\n"
                                  << QByteArray("GET /a/b c\nbody=");
    QTest::newRow("length body") << "POST /up HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello"
                                 << QByteArray("POST /up\nbody=hello");
    // The chunk extension ";x=y" is skipped and the chunk data is kept.
    QTest::newRow("chunked body")
        << "POST /up HTTP/1.1\r\n" + host +
               "Transfer-Encoding: chunked\r\n\r\n3\r\nhel\r\n2;x=y\r\nlo\r\n0\r\n\r\n"
        << QByteArray("POST /up\nbody=hello");
    // A urlencoded form body is parsed into parameters (v%21w becomes v!w), and the raw body is
    // still passed on.
    QTest::newRow("form")
        << "POST /f HTTP/1.1\r\n" + host +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\nk=v%21w"
        << QByteArray("POST /f\nk=v!w\nbody=k=v%21w");
}

void TestHttpServer::servedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, body);
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(request);
    const Answer answer = client.read();
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, body);
    // The echo is sent with a Content-Length equal to its size, not chunked.
    QCOMPARE(answer.headers.value("content-length"), QByteArray::number(body.size()));
}

void TestHttpServer::pipelinedRequestsAnsweredInOrder()
{
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    const quint16 port = m_server->port();
    // Three requests arrive in one send, with a body between them. Each must be answered in order
    // on the same connection.
    client.send(get("/first", "", port) + "POST /second HTTP/1.1\r\nHost: localhost:" +
                QByteArray::number(port) + "\r\nContent-Length: 3\r\n\r\nxyz" + get("/third", "", port));
    QCOMPARE(client.read().body, QByteArray("GET /first\nbody="));
    QCOMPARE(client.read().body, QByteArray("POST /second\nbody=xyz"));
    QCOMPARE(client.read().body, QByteArray("GET /third\nbody="));
}

void TestHttpServer::connectionReuseFollowsVersion()
{
    const quint16 port = m_server->port();
    RawClient old;
    QVERIFY(old.connectTo(port));
    // An HTTP/1.0 request with no Host is answered with 200 and Connection: close, and the
    // connection closes.
    old.send("GET /x HTTP/1.0\r\n\r\n");
    const Answer first = old.read();
    QCOMPARE(first.status, 200);
    QCOMPARE(first.headers.value("connection"), QByteArray("close"));
    QVERIFY(old.closedWithin(1000));

    RawClient client;
    QVERIFY(client.connectTo(port));
    client.send(get("/one", "", port));
    QCOMPARE(client.read().status, 200);
    // After an HTTP/1.1 answer the connection is still open 150 ms later.
    QVERIFY(!client.closedWithin(150)); // stays open for the next request
    client.send(get("/two", "", port));
    QCOMPARE(client.read().body, QByteArray("GET /two\nbody="));
    // A request carrying Connection: close is answered with close, and the server then closes.
    client.send(get("/three", "Connection: close\r\n", port));
    QCOMPARE(client.read().headers.value("connection"), QByteArray("close"));
    QVERIFY(client.closedWithin(1000));
}

void TestHttpServer::chunkedAnswerAndHandlerFailure()
{
    const quint16 port = m_server->port();
    RawClient client;
    QVERIFY(client.connectTo(port));
    client.send(get("/chunks", "", port));
    const Answer chunked = client.read();
    QCOMPARE(chunked.headers.value("transfer-encoding"), QByteArray("chunked"));
    QCOMPARE(chunked.body, QByteArray("onetwothree"));
    client.send(get("/throw", "", port));
    // A handler that throws gives 500, and that connection closes.
    QCOMPARE(client.read().status, 500);
    QVERIFY(client.closedWithin(1000));
    // the handler thread survived the failure
    RawClient next;
    QVERIFY(next.connectTo(port));
    next.send(get("/after", "", port));
    QCOMPARE(next.read().status, 200);
}

void TestHttpServer::chunkedBodyOverLimitRefused()
{
    HttpServerConfig config = quickConfig();
    // A limit of 1000 bytes while the chunks below carry 3 × 0x190 = 1200 bytes. With no
    // Content-Length, the limit must be enforced while the chunks are read.
    config.maxRequestSize = 1000;
    TestServer small(config);
    RawClient client;
    QVERIFY(client.connectTo(small.port()));
    QByteArray request = "POST / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(small.port()) +
                         "\r\nTransfer-Encoding: chunked\r\n\r\n";
    // No terminating 0 chunk is sent, so the 413 comes before the body would end.
    for (int i = 0; i < 3; ++i)
        request += "190\r\n" + QByteArray(400, 'c') + "\r\n";
    client.send(request);
    QCOMPARE(client.read().status, 413);
    QVERIFY(client.closedWithin(1000));
}

void TestHttpServer::curlClient()
{
    const QString base = QStringLiteral("http://localhost:%1").arg(m_server->port());
    auto curl = [](const QStringList& args) {
        QProcess p;
        // -s silences progress output, and -w adds a newline and the status code after the body,
        // which each expected string ends with.
        p.start(QStringLiteral("curl"), QStringList{"-s", "-w", "\n%{http_code}"} + args);
        if (!p.waitForFinished(10000))
            return QByteArray("curl did not finish");
        return p.readAllStandardOutput();
    };
    QCOMPARE(curl({base + "/cmd?x=1"}), QByteArray("GET /cmd\nx=1\nbody=\n200"));
    QCOMPARE(curl({"--data-binary", "payload", base + "/post"}),
             QByteArray("POST /post\npayload=\nbody=payload\n200"));
    QCOMPARE(curl({"-H", "Transfer-Encoding: chunked", "--data-binary", "streamed", base + "/c"}),
             QByteArray("POST /c\nstreamed=\nbody=streamed\n200"));
    const QByteArray head = curl({"-I", base + "/cmd"});
    QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\n") && head.contains("\r\nContent-Length: 15\r\n") &&
                 head.endsWith("\r\n\r\n\n200"),
             head.constData()); // the length of the body a GET would get, and no body
    const QString upload = m_dir.filePath("upload.bin");
    QFile file(upload);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The explicit length of 34 keeps the zero byte. The line resembling a boundary must survive
    // as file content.
    const QByteArray content("line one\r\n--not a boundary\r\n\0binary", 34);
    file.write(content);
    file.close();
    // The echo lists the parameters sorted, with the file field holding its file name, then "file
    // doc=" with the uploaded bytes.
    QCOMPARE(curl({"-F", "field=a value", "-F", "doc=@" + upload, base + "/form"}),
             "POST /form\ndoc=upload.bin\nfield=a value\nfile doc=" + content + "\nbody=\n200");
    // -o /dev/null drops the body, so only "\n" and the status are compared. A foreign Origin or a
    // foreign Host gives 403.
    QCOMPARE(curl({"-o", "/dev/null", "-H", "Origin: http://evil.example", base + "/cmd"}),
             QByteArray("\n403"));
    QCOMPARE(curl({"-o", "/dev/null", "-H", "Host: evil.example", base + "/cmd"}), QByteArray("\n403"));
}

void TestHttpServer::accessChecks_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("networkMode");
    QTest::addColumn<int>("status");
    const QByteArray port = QByteArray::number(m_server->port());
    // The other port wraps to 1 when the server sits on 65535, so it always differs from the
    // server's port.
    const QByteArray other = QByteArray::number(m_server->port() == 65535 ? 1 : m_server->port() + 1);
    QTest::newRow("localhost") << "Host: localhost:" + port << false << 200;
    QTest::newRow("127.0.0.1") << "Host: 127.0.0.1:" + port << false << 200;
    QTest::newRow("[::1]") << "Host: [::1]:" + port << false << 200;
    QTest::newRow("upper case") << "Host: LocalHost:" + port << false << 200;
    // A missing Host is a 400 framing error, not a 403 policy refusal.
    QTest::newRow("no Host") << QByteArray() << false << 400;
    QTest::newRow("rebound name") << "Host: attacker.example:" + port << false << 403;
    QTest::newRow("other port") << "Host: localhost:" + other << false << 403;
    // Host must carry the server's port. No port, another port, or a port followed by junk all
    // give 403.
    QTest::newRow("no port") << QByteArray("Host: localhost") << false << 403;
    QTest::newRow("bad port") << "Host: localhost:" + port + "x" << false << 403;
    // The machine's own name is accepted only in network mode.
    QTest::newRow("machine name, loopback mode") << "Host: mybox:" + port << false << 403;
    QTest::newRow("machine name, network mode") << "Host: mybox:" + port << true << 200;
    QTest::newRow("machine address, network mode") << "Host: 192.0.2.7:" + port << true << 200;
    QTest::newRow("rebound name, network mode") << "Host: attacker.example:" + port << true << 403;
    QTest::newRow("own origin") << "Host: localhost:" + port + "\r\nOrigin: http://localhost:" + port << false
                                << 200;
    QTest::newRow("own origin by address")
        << "Host: localhost:" + port + "\r\nOrigin: http://127.0.0.1:" + port << false << 200;
    QTest::newRow("foreign origin") << "Host: localhost:" + port + "\r\nOrigin: http://evil.example" << false
                                    << 403;
    QTest::newRow("other local port")
        << "Host: localhost:" + port + "\r\nOrigin: http://localhost:" + other << false << 403;
    // The literal origin "null" and an https origin to the same host and port are both foreign.
    QTest::newRow("null origin") << "Host: localhost:" + port + "\r\nOrigin: null" << false << 403;
    QTest::newRow("https origin") << "Host: localhost:" + port + "\r\nOrigin: https://localhost:" + port
                                  << false << 403;
    QTest::newRow("cross-site fetch")
        << "Host: localhost:" + port + "\r\nSec-Fetch-Site: cross-site" << false << 403;
    // Only "same-origin" and "none" pass. same-site is refused just like cross-site.
    QTest::newRow("same-site fetch") << "Host: localhost:" + port + "\r\nSec-Fetch-Site: same-site" << false
                                     << 403;
    QTest::newRow("same-origin fetch")
        << "Host: localhost:" + port + "\r\nSec-Fetch-Site: same-origin\r\nOrigin: http://localhost:" + port
        << false << 200;
    QTest::newRow("typed address") << "Host: localhost:" + port + "\r\nSec-Fetch-Site: none" << false << 200;
}

void TestHttpServer::accessChecks()
{
    QFETCH(QByteArray, headers);
    QFETCH(bool, networkMode);
    QFETCH(int, status);
    HttpAccessPolicy policy;
    policy.setOwnNames({"mybox", "192.0.2.7"});
    policy.setNetworkMode(networkMode, "secret-token");
    m_server->setPolicy(policy);
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // An empty headers field sends the request line followed by the blank line and no header at
    // all.
    client.send("GET /cmd HTTP/1.1\r\n" + (headers.isEmpty() ? QByteArray() : headers + "\r\n") + "\r\n");
    const Answer answer = client.read();
    // The default policy is restored before the checks, so a failing QCOMPARE, which returns from
    // the slot, cannot leave this row's policy on the shared server.
    m_server->setPolicy(HttpAccessPolicy());
    QCOMPARE(answer.status, status);
    if (status == 200)
        QCOMPARE(answer.body, QByteArray("GET /cmd\nbody="));
}

void TestHttpServer::remoteClientNeedsToken()
{
    QHostAddress own;
    // The first non-loopback IPv4 address serves as the client's own address. Connecting to it
    // makes the peer non-loopback.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            own = a;
            break;
        }
    }
    if (own.isNull())
        QSKIP("this machine has no non-loopback IPv4 address to connect from");
    HttpServerConfig config = quickConfig();
    // "any" makes this server listen beyond loopback, so a connection to the machine's own address
    // reaches it.
    config.host = "any";
    TestServer server(config);
    const QByteArray host =
        "Host: " + own.toString().toLatin1() + ':' + QByteArray::number(server.port()) + "\r\n";
    // Returns -1 when the connection cannot be made, which fails any of the comparisons below.
    auto ask = [&](const QByteArray& target, const QByteArray& extra) {
        RawClient client;
        client.socket.connectToHost(own, server.port());
        if (!client.socket.waitForConnected(3000))
            return -1;
        client.send("GET " + target + " HTTP/1.1\r\n" + host + extra + "\r\n");
        return client.read().status;
    };
    // With the default policy a non-loopback peer gets 403 whatever it sends.
    QCOMPARE(ask("/cmd", ""), 403); // loopback mode: nobody from outside
    HttpAccessPolicy policy;
    policy.setOwnNames({own.toString()});
    policy.setNetworkMode(true, "s3cret");
    server.setPolicy(policy);
    // In network mode a missing or wrong token gives 401.
    QCOMPARE(ask("/cmd", ""), 401);
    QCOMPARE(ask("/cmd", "X-Talvimark-Token: wrong\r\n"), 401);
    QCOMPARE(ask("/cmd", "X-Talvimark-Token: s3cret\r\n"), 200);
    // The token is also accepted as a query parameter, and a prefix of it ("s3cre") is refused.
    QCOMPARE(ask("/cmd?token=s3cret", ""), 200);
    QCOMPARE(ask("/cmd?token=s3cre", ""), 401);
    // With an empty token configured, an empty token header is still refused with 401.
    policy.setNetworkMode(true, QByteArray()); // no token configured: nobody from outside
    server.setPolicy(policy);
    QCOMPARE(ask("/cmd", "X-Talvimark-Token: \r\n"), 401);
}

void TestHttpServer::refusedHeadEndsBeforeBody()
{
    // A foreign page's upload is refused at its head: the server neither waits for nor stores it.
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send("POST /cmd HTTP/1.1\r\nHost: localhost:" + QByteArray::number(m_server->port()) +
                "\r\nOrigin: http://evil.example\r\nContent-Length: 40000000\r\n\r\n");
    QCOMPARE(client.read().status, 403);
    QVERIFY(client.closedWithin(1000));
}

void TestHttpServer::expectContinue()
{
    // curl announces a large body with "Expect: 100-continue" and holds it back for a second
    // unless the server invites it.
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send("POST /up HTTP/1.1\r\nHost: localhost:" + QByteArray::number(m_server->port()) +
                "\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    QByteArray interim;
    QElapsedTimer clock;
    clock.start();
    while (!interim.contains("\r\n\r\n") && clock.elapsed() < 3000) {
        if (client.socket.bytesAvailable() == 0 && !client.socket.waitForReadyRead(3000))
            break;
        // Reading one byte at a time stops right after the interim answer's blank line, leaving
        // the final answer for client.read().
        interim += client.socket.read(1); // not past the interim answer
    }
    QCOMPARE(interim, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    // The body is sent only after the interim answer, and the final answer must reflect it.
    client.send("data");
    const Answer answer = client.read();
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray("POST /up\nbody=data"));
}

void TestHttpServer::staticFilesStayInsideWebFolder_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("index") << QByteArray("/static/") << 200 << QByteArray("<html>index</html>");
    QTest::newRow("file") << QByteArray("/static/sub/page.txt") << 200 << QByteArray("page");
    QTest::newRow("inner link") << QByteArray("/static/inner.txt") << 200 << QByteArray("page");
    QTest::newRow("dot dot") << QByteArray("/static/../outside.txt") << 404 << QByteArray();
    // Percent-encoded dots, slashes (%2f) and backslashes (%5c) are decoded before the path check,
    // and they still give 404.
    QTest::newRow("encoded dot dot") << QByteArray("/static/%2e%2e/outside.txt") << 404 << QByteArray();
    QTest::newRow("encoded slash") << QByteArray("/static/sub%2f..%2f..%2foutside.txt") << 404
                                   << QByteArray();
    QTest::newRow("symlink escape") << QByteArray("/static/escape.txt") << 404 << QByteArray();
    QTest::newRow("absolute") << QByteArray("/static//etc/hostname") << 404 << QByteArray();
    // A Qt resource path asked for through the static route gives 404.
    QTest::newRow("resource") << QByteArray("/static/:/qt-project.org/qmime/freedesktop.org.xml") << 404
                              << QByteArray();
    QTest::newRow("back-slash") << QByteArray("/static/..%5coutside.txt") << 404 << QByteArray();
}

void TestHttpServer::staticFilesStayInsideWebFolder()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(get(target, "", m_server->port()));
    const Answer answer = client.read();
    QCOMPARE(answer.status, status);
    if (status == 200)
        QCOMPARE(answer.body, body);
}

void TestHttpServer::headDeadlineIsAbsolute()
{
    // A slowloris client drips its head one byte every 100 ms; the 400 ms deadline still holds.
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // The head never ends, since no blank line is sent. One byte every 100 ms is well within the
    // 400 ms read timeout, so a timer restarted per byte would never fire. Closing within 3 s
    // shows the deadline runs from the start of the head.
    const qint64 closedAfter = dripUntilClosed(
        client, "GET / HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 100, 6000);
    QVERIFY2(closedAfter >= 0, "never closed");
    QVERIFY2(closedAfter < 3000, QByteArray::number(closedAfter).constData());
}

void TestHttpServer::bodyDeadlineNotRestartedByChunks()
{
    // Regression: the read timer used to restart on every body chunk, so a client sending one byte
    // now and then held its handler for ever.
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    // 100 bytes are announced and dripped at one per 100 ms, which would take about 10 s. With
    // bodyMinRate at 1,000,000 the body earns no extra time, so the close must come within 3 s.
    client.send("POST / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(m_server->port()) +
                "\r\nContent-Length: 100\r\n\r\n");
    const qint64 closedAfter = dripUntilClosed(client, "b", 100, 6000);
    QVERIFY2(closedAfter >= 0, "never closed");
    QVERIFY2(closedAfter < 3000, QByteArray::number(closedAfter).constData());
}

void TestHttpServer::idleKeepAliveCloses()
{
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(get("/", "", m_server->port()));
    QCOMPARE(client.read().status, 200);
    // The connection stays open for at least 100 ms after the answer and is closed by the server
    // within 2 s.
    QVERIFY(!client.closedWithin(100));
    QVERIFY(client.closedWithin(2000));
}

void TestHttpServer::clientThatDoesNotReadIsDropped()
{
    // A 48 MiB answer is far more than the client and kernel buffers hold while nothing is read.
    const int size = 48 * 1024 * 1024;
    RawClient client;
    // A 4096-byte read buffer stops the socket draining the kernel, so the server's writes stall.
    client.socket.setReadBufferSize(4096);
    QVERIFY(client.connectTo(m_server->port()));
    client.send(get("/big?size=" + QByteArray::number(size), "", m_server->port()));
    QVERIFY(client.socket.waitForReadyRead(10000)); // the answer has started
    // The server gives up on the answer (write deadline 300 ms) while the client reads nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->listener()->pool()->busyCount(), 0, 15000);
    qint64 received = 0;
    // A read buffer size of 0 removes the limit so the rest can be drained. The count must fall
    // short of size, showing the answer was cut off.
    client.socket.setReadBufferSize(0);
    while (client.socket.state() == QAbstractSocket::ConnectedState && client.socket.waitForReadyRead(1000))
        received += client.socket.readAll().size();
    received += client.socket.readAll().size();
    QCOMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(received < size, QByteArray::number(received).constData());
}

void TestHttpServer::clientGoneWhileAnswerIsWritten()
{
    // Regression: a write that found the client gone released the socket inside the handler,
    // which then used it (a crash of the whole server).
    for (int i = 0; i < 20; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(3000));
        // Two pipelined answers of 4 << 20 = 4,194,304 bytes each, so the server is still writing
        // when the socket is reset.
        socket.write(get("/big?size=" + QByteArray::number(4 << 20), "", m_server->port()) +
                     get("/big?size=" + QByteArray::number(4 << 20), "", m_server->port()));
        socket.waitForBytesWritten(1000);
        socket.waitForReadyRead(1000);
        socket.abort(); // a reset with unread data in the buffer
    }
    // After 20 resets the server still answers a new client.
    RawClient client;
    QVERIFY(client.connectTo(m_server->port()));
    client.send(get("/alive", "", m_server->port()));
    QCOMPARE(client.read().status, 200);
}

void TestHttpServer::fullPoolAnswers503AndRecovers()
{
    HttpServerConfig config = quickConfig();
    config.maxThreads = 3;
    // Handlers never free up through the read timeout within this test, so recovery has to come
    // from the flood's sockets closing.
    config.readTimeout = 60000; // recovery must not wait for time-outs
    TestServer server(config);
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 3; ++i) {
        flood.emplace_back(new RawClient);
        QVERIFY(flood.back()->connectTo(server.port()));
        // Each flood client sends part of a head, which occupies one of the three handlers.
        flood.back()->send("GET / HTTP/1.1\r\nHost: loc"); // a head in progress cannot be reclaimed
    }
    QTRY_COMPARE(server.listener()->pool()->busyCount(), 3);
    // None of the three connections is idle, so there is nothing to reclaim for a fourth.
    QTRY_COMPARE(server.listener()->pool()->idleConnectionCount(), 0); // every head is being read
    RawClient refused;
    QVERIFY(refused.connectTo(server.port()));
    // The fourth connection sends nothing, yet receives the exact 503 answer below and is closed.
    QVERIFY(refused.closedWithin(2000));
    QCOMPARE(
        refused.read().raw,
        QByteArray("HTTP/1.1 503 too many connections\r\nConnection: close\r\n\r\nToo many connections\r\n"));
    // Destroying the clients closes their sockets and frees the handlers.
    flood.clear(); // the flood stops
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    // Retried for up to 1 s until an answer has status 200, since the handlers are released only
    // after the closes reach the server.
    while (status != 200 && clock.elapsed() < 1000) {
        RawClient client;
        QVERIFY(client.connectTo(server.port()));
        client.send(get("/after", "", server.port()));
        status = client.read(1000).status;
    }
    QCOMPARE(status, 200);
}

void TestHttpServer::idleFloodDoesNotLockOutClients()
{
    HttpServerConfig config = quickConfig();
    config.maxThreads = 3;
    config.readTimeout = 60000;
    TestServer server(config);
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 3; ++i) {
        flood.emplace_back(new RawClient);
        QVERIFY(flood.back()->connectTo(server.port()));
        // One connection stays alive after an answered request, and two never send a byte. All
        // three take a handler.
        if (i == 0) { // one kept alive after a request, two that never sent a byte
            flood.back()->send(get("/", "", server.port()));
            QCOMPARE(flood.back()->read().status, 200);
        }
    }
    // The pool counts all three as idle connections: the kept-alive one and the two that never
    // sent anything.
    QTRY_COMPARE(server.listener()->pool()->idleConnectionCount(), 3);
    // With every handler taken and a 60 s read timeout, each new client must still get 200 within
    // 1 s, so idle connections are given up to make room.
    for (int i = 0; i < 3; ++i) {
        RawClient client;
        QVERIFY(client.connectTo(server.port()));
        client.send(get("/new", "", server.port()));
        QCOMPARE(client.read(1000).status, 200);
    }
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
