// The parts of the HTTP stack that need no connection: the request parser fed in pieces, the
// access policy's decisions and the static file resolution.
#include "api/http/httpaccesspolicy.h"
#include "api/http/httprequest.h"
#include "api/http/httpresponse.h"
#include "api/http/httpstaticfiles.h"

#include <QBuffer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

// Exercises the parts of the HTTP stack that need no connection. HttpRequest is fed raw bytes
// through feed() and then queried for its status, path, parameters, headers, cookies, body and
// uploads. HttpAccessPolicy turns Host, Origin, Sec-Fetch-Site, token, peer address and port into
// a Verdict. HttpStaticFiles maps a request path to a canonical file path inside a temporary web
// folder, or to an empty string. HttpServerConfig is read from QSettings, and HttpResponse writes
// into a QBuffer subclass that counts writes. Each data-driven slot reads the rows of its _data
// function through QFETCH, and no slot keeps state for another.
class TestHttpParts : public QObject
{
    Q_OBJECT

private slots:
    void requestParsedFromAnySplit();
    void requestStopsAtItsEnd();
    void multipartForm_data();
    void multipartForm();
    void policy_data();
    void policy();
    void originForWebSocket_data();
    void originForWebSocket();
    void staticFiles_data();
    void staticFiles();
    void configFromSettings();
    void responseWriting_data();
    void responseWriting();
    void headerValuesCannotSplitTheAnswer();
    void tokens();
};

namespace {

// A socket stand-in that counts the writes it is given.
class CountingBuffer : public QBuffer
{
public:
    // Raised once per writeData call. responseWriting compares it with the number of socket writes
    // a response is expected to make.
    int writes = 0;

protected:
    // Counts first and then delegates, so the bytes still land in the buffer that out.data()
    // returns.
    qint64 writeData(const char* data, qint64 length) override
    {
        ++writes;
        return QBuffer::writeData(data, length);
    }
};

// Chunk sizes are hex. 4 and 5 carry "Wiki" and "pedia", and E is 14 bytes: " in" (3) + two CRLFs
// (4) + "chunks." (7). So CRLFs inside a chunk are body data, not framing, and the 0 chunk ends
// the body. The query repeats x and uses '+' for a space, and the Cookie header has spaces around
// one '='.
const QByteArray chunkedRequest = "POST /a%20b/c?x=1&y=two+words&x=3 HTTP/1.1\r\n"
                                  "Host: localhost:2336\r\n"
                                  "Cookie: session=abc; theme = dark\r\n"
                                  "X-Folded: first\r\n"
                                  "Transfer-Encoding: chunked\r\n\r\n"
                                  "4\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\n\r\n";

} // namespace

// split runs from 0 to size, and one extra round at size + 1 switches to feeding a single byte at
// a time.
void TestHttpParts::requestParsedFromAnySplit()
{
    // Every split of the bytes into two feeds, and a feed per byte, give the same request.
    for (int split = 0; split <= chunkedRequest.size() + 1; ++split) {
        HttpRequest request{HttpServerConfig()};
        if (split <= chunkedRequest.size()) {
            // feed() returns how many bytes it consumed, so the second call starts after those
            // bytes rather than at split. The parser therefore never sees a byte twice, even if it
            // holds back part of the first piece.
            const qint64 first = request.feed(chunkedRequest.constData(), split);
            request.feed(chunkedRequest.constData() + first, chunkedRequest.size() - first);
        } else {
            for (int i = 0; i < chunkedRequest.size(); ++i)
                QCOMPARE(request.feed(chunkedRequest.constData() + i, 1), qint64(1));
        }
        QCOMPARE(request.getStatus(), HttpRequest::complete);
        QCOMPARE(request.getMethod(), QByteArray("POST"));
        // getPath() is percent-decoded and stops at '?', while getRawPath() keeps both the
        // encoding and the query.
        QCOMPARE(request.getPath(), QByteArray("/a b/c"));
        QCOMPARE(request.getRawPath(), QByteArray("/a%20b/c?x=1&y=two+words&x=3"));
        QCOMPARE(request.getVersion(), QByteArray("HTTP/1.1"));
        // Both x=1 and x=3 are kept, so the parameter map holds repeated keys rather than the last
        // one alone.
        QCOMPARE(request.getParameterMap().values("x").size(), 2);
        // In query values '+' decodes to a space, as well as %20.
        QCOMPARE(request.getParameter("y"), QByteArray("two words"));
        // The header is looked up in upper case while the request sent "Host", so header names
        // match case-insensitively.
        QCOMPARE(request.getHeader("HOST"), QByteArray("localhost:2336"));
        QCOMPARE(request.getCookie("session"), QByteArray("abc"));
        // "theme = dark" yields "dark": spaces around the cookie's '=' are trimmed from both the
        // name and the value.
        QCOMPARE(request.getCookie("theme"), QByteArray("dark"));
        // The body is the chunk data joined: 4 + 5 + 14 = 23 bytes, with the chunk-size lines
        // removed.
        QCOMPARE(request.getBody(), QByteArray("Wikipedia in\r\n\r\nchunks."));
    }
}

void TestHttpParts::requestStopsAtItsEnd()
{
    // Content-Length 4 makes "body" the whole body, so the request ends exactly where the
    // pipelined GET begins.
    const QByteArray first = "POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nbody";
    const QByteArray both = first + "GET /2 HTTP/1.1\r\nHost: h\r\n\r\n";
    HttpRequest request{HttpServerConfig()};
    // feed() stops at the end of the first request and returns first.size(). The following GET is
    // left for the caller to hand to a new HttpRequest.
    QCOMPARE(request.feed(both.constData(), both.size()), qint64(first.size()));
    QCOMPARE(request.getStatus(), HttpRequest::complete);
    QCOMPARE(request.getBody(), QByteArray("body"));
    QCOMPARE(request.feed(both.constData() + first.size(), 10), qint64(0)); // complete: takes no more
}

void TestHttpParts::multipartForm_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("complete");
    // The preamble before the first delimiter is skipped. The note value spans a CRLF. The file
    // content starts with "--XyZ" followed by other text, which is content, not a delimiter. The
    // third part has no form-data name, and the checks below expect it to be dropped.
    const QByteArray form = "preamble\r\n--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
                            "two\r\nlines\r\n--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"doc\"; filename=\"a.txt\"\r\n"
                            "Content-Type: text/plain\r\n\r\n"
                            "--XyZ inside\r\n--XyZ\r\n"
                            "Content-Disposition: attachment\r\n\r\nignored\r\n--XyZ--\r\n";
    QTest::newRow("fields and a file") << QByteArray("multipart/form-data; boundary=XyZ") << form << true;
    // The boundary may be quoted and followed by another parameter, and it still matches the
    // unquoted --XyZ in the body.
    QTest::newRow("quoted boundary") << QByteArray("multipart/form-data; boundary=\"XyZ\"; charset=x") << form
                                     << true;
    // Cutting 60 bytes removes the closing "--XyZ--" delimiter and part of the final part, so the
    // form never ends.
    QTest::newRow("truncated") << QByteArray("multipart/form-data; boundary=XyZ")
                               << form.left(form.size() - 60) << false;
    // Without a boundary parameter, or with one that never appears in the body, the request ends
    // as abort_broken.
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << form << false;
    QTest::newRow("other boundary") << QByteArray("multipart/form-data; boundary=Abc") << form << false;
}

void TestHttpParts::multipartForm()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, complete);
    // Content-Length is computed from the body actually sent. Even the truncated row is therefore
    // complete as HTTP, and any failure comes from the multipart parsing.
    const QByteArray bytes = "POST /f HTTP/1.1\r\nHost: h\r\nContent-Type: " + contentType +
                             "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    HttpRequest request{HttpServerConfig()};
    request.feed(bytes.constData(), bytes.size());
    // Every row marked incomplete must end as abort_broken, not as complete with partial fields.
    QCOMPARE(request.getStatus(), complete ? HttpRequest::complete : HttpRequest::abort_broken);
    if (!complete)
        return;
    QCOMPARE(request.getParameter("note"), QByteArray("two\r\nlines"));
    // For a file field the parameter holds the file name, and the contents are reached through
    // getUploadedFile().
    QCOMPARE(request.getParameter("doc"), QByteArray("a.txt"));
    QCOMPARE(request.getUploadedFiles().size(), 1);
    QVERIFY(request.getUploadedFile("doc"));
    // The CRLF before the next delimiter belongs to the delimiter, so the file holds "--XyZ
    // inside" with no trailing line break.
    QCOMPARE(request.getUploadedFile("doc")->readAll(), QByteArray("--XyZ inside"));
    // Two parameters, note and doc: the attachment part without a name adds nothing.
    QCOMPARE(request.getParameterMap().size(), 2);
    // A parsed multipart body is moved into parameters and files, and getBody() stays empty.
    QVERIFY(request.getBody().isEmpty());
}

void TestHttpParts::policy_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("network");
    // Verdicts are carried as int and cast from the enum on both sides of the comparison in
    // policy().
    QTest::addColumn<int>("verdict");
    using V = HttpAccessPolicy::Verdict;
    const QByteArray h = "localhost:2336";
    // A loopback peer naming localhost with the right port, no Origin and no token is allowed in
    // loopback mode.
    QTest::newRow("loopback") << h << QByteArray() << QByteArray() << QByteArray() << "127.0.0.1" << false
                              << int(V::Allowed);
    // An IPv4-mapped IPv6 peer address counts as loopback, just like plain 127.0.0.1.
    QTest::newRow("mapped loopback") << h << QByteArray() << QByteArray() << QByteArray()
                                     << "::ffff:127.0.0.1" << false << int(V::Allowed);
    QTest::newRow("v6 loopback") << QByteArray("[::1]:2336") << QByteArray() << QByteArray() << QByteArray()
                                 << "::1" << false << int(V::Allowed);
    // A trailing dot on the host name is accepted as the same name.
    QTest::newRow("trailing dot") << QByteArray("localhost.:2336") << QByteArray() << QByteArray()
                                  << QByteArray() << "::1" << false << int(V::Allowed);
    // In loopback mode a non-loopback peer is refused even with the correct token.
    QTest::newRow("remote, loopback mode")
        << QByteArray("192.0.2.7:2336") << QByteArray() << QByteArray() << QByteArray("t0k") << "192.0.2.9"
        << false << int(V::RemoteRefused);
    // In network mode the token must match exactly. A missing token, one differing only in case,
    // and one with an extra character all give BadToken.
    QTest::newRow("remote, no token") << QByteArray("192.0.2.7:2336") << QByteArray() << QByteArray()
                                      << QByteArray() << "192.0.2.9" << true << int(V::BadToken);
    QTest::newRow("remote, wrong token") << QByteArray("192.0.2.7:2336") << QByteArray() << QByteArray()
                                         << QByteArray("t0K") << "192.0.2.9" << true << int(V::BadToken);
    QTest::newRow("remote, longer token") << QByteArray("192.0.2.7:2336") << QByteArray() << QByteArray()
                                          << QByteArray("t0kk") << "192.0.2.9" << true << int(V::BadToken);
    QTest::newRow("remote, token") << QByteArray("192.0.2.7:2336") << QByteArray() << QByteArray()
                                   << QByteArray("t0k") << "192.0.2.9" << true << int(V::Allowed);
    // The right token does not excuse a Host outside the names passed to setOwnNames: the result
    // is ForeignHost.
    QTest::newRow("remote, token, foreign host")
        << QByteArray("evil.example:2336") << QByteArray() << QByteArray() << QByteArray("t0k") << "192.0.2.9"
        << true << int(V::ForeignHost);
    // A remote page from the machine's own name, with a matching Origin and same-origin fetch
    // site, passes every check.
    QTest::newRow("remote, own page")
        << QByteArray("mybox:2336") << QByteArray("http://mybox:2336") << QByteArray("same-origin")
        << QByteArray("t0k") << "192.0.2.9" << true << int(V::Allowed);
    QTest::newRow("other loopback address") << QByteArray("127.0.0.2:2336") << QByteArray() << QByteArray()
                                            << QByteArray() << "127.0.0.1" << false << int(V::ForeignHost);
    // A Host made only of whitespace counts as missing, not as foreign.
    QTest::newRow("empty host") << QByteArray(" ") << QByteArray() << QByteArray() << QByteArray()
                                << "127.0.0.1" << false << int(V::MissingHost);
    // An IPv6 literal with no closing bracket gives ForeignHost, not Allowed.
    QTest::newRow("unclosed bracket") << QByteArray("[::1:2336") << QByteArray() << QByteArray()
                                      << QByteArray() << "127.0.0.1" << false << int(V::ForeignHost);
    // An Origin must be scheme, host and port alone. Adding a path or user info makes it foreign,
    // even when the host and port are right.
    QTest::newRow("origin with path") << h << QByteArray("http://localhost:2336/x") << QByteArray()
                                      << QByteArray() << "127.0.0.1" << false << int(V::ForeignOrigin);
    QTest::newRow("origin with user") << h << QByteArray("http://a@localhost:2336") << QByteArray()
                                      << QByteArray() << "127.0.0.1" << false << int(V::ForeignOrigin);
    // Sec-Fetch-Site is judged on its own: cross-site gives CrossSite even when the Origin names
    // this server.
    QTest::newRow("cross-site with own origin")
        << h << QByteArray("http://localhost:2336") << QByteArray("cross-site") << QByteArray() << "127.0.0.1"
        << false << int(V::CrossSite);
}

void TestHttpParts::policy()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, site);
    QFETCH(QByteArray, token);
    QFETCH(QString, peer);
    QFETCH(bool, network);
    QFETCH(int, verdict);
    HttpAccessPolicy policy;
    // The own names are accepted as Host values in network mode alongside the loopback names, and
    // "t0k" is the token a remote request must carry.
    policy.setOwnNames({"mybox", "192.0.2.7"});
    policy.setNetworkMode(network, "t0k");
    // 2336 is the port that Host and Origin must name for the request to count as addressed to
    // this server.
    QCOMPARE(int(policy.check(host, origin, site, token, QHostAddress(peer), 2336)), verdict);
}

void TestHttpParts::originForWebSocket_data()
{
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<bool>("allowed");
    // A request with no Origin, as a script or other non-browser client sends, is admitted.
    QTest::newRow("none (script)") << QByteArray() << true;
    QTest::newRow("our pages") << QByteArray("http://localhost:2336") << true;
    QTest::newRow("our pages by address") << QByteArray("http://127.0.0.1:2336") << true;
    // Only origins on the HTTP port passed to isOriginAllowed (2336) pass, so localhost on 1336 is
    // refused.
    QTest::newRow("the socket's own port") << QByteArray("http://localhost:1336") << false;
    QTest::newRow("foreign") << QByteArray("http://evil.example") << false;
    // The literal origin "null" is refused.
    QTest::newRow("file page") << QByteArray("null") << false;
    // Scheme and host are compared case-insensitively.
    QTest::newRow("scheme case") << QByteArray("HTTP://LOCALHOST:2336") << true;
}

void TestHttpParts::originForWebSocket()
{
    QFETCH(QByteArray, origin);
    QFETCH(bool, allowed);
    // The WebSocket server admits pages served by the HTTP port.
    QCOMPARE(HttpAccessPolicy().isOriginAllowed(origin, 2336), allowed);
}

void TestHttpParts::staticFiles_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("expected"); // relative to the web folder, a resource, or empty
    QTest::newRow("root") << QByteArray("/") << "index.html";
    QTest::newRow("file") << QByteArray("/sub/a.txt") << "sub/a.txt";
    // A "." segment is dropped and the path still resolves inside the folder.
    QTest::newRow("dot segments inside") << QByteArray("/sub/./a.txt") << "sub/a.txt";
    // A symlink whose target lies inside the web folder resolves to the target's canonical path.
    QTest::newRow("link inside") << QByteArray("/inner.txt") << "sub/a.txt";
    QTest::newRow("dot dot") << QByteArray("/../outside.txt") << QString();
    // Any ".." segment is refused, even when the result would land back inside the folder.
    QTest::newRow("dot dot back in") << QByteArray("/sub/../index.html") << QString();
    // Symlinks to a file or a directory outside the folder are refused after canonical resolution.
    QTest::newRow("link out") << QByteArray("/escape.txt") << QString();
    QTest::newRow("dir link out") << QByteArray("/outdir/o.txt") << QString();
    // A second leading slash would make an absolute path, and it is refused.
    QTest::newRow("absolute") << QByteArray("//etc/hostname") << QString();
    QTest::newRow("no slash") << QByteArray("index.html") << QString();
    QTest::newRow("back-slash") << QByteArray("/sub\\a.txt") << QString();
    // The explicit length of 16 keeps the embedded zero byte inside the QByteArray, so the path
    // really contains a NUL.
    QTest::newRow("nul") << QByteArray("/index.html\0.png", 16) << QString();
    QTest::newRow("drive") << QByteArray("/C:/Windows/win.ini") << QString();
    // An existing directory does not resolve, and neither does a missing file.
    QTest::newRow("directory") << QByteArray("/sub") << QString();
    QTest::newRow("missing") << QByteArray("/none.html") << QString();
    // A resource path under the allowed prefix ":/web" is returned as given, not turned into a
    // file-system path.
    QTest::newRow("allowed resource") << QByteArray("/:/web/page.html") << ":/web/page.html";
    QTest::newRow("other resource") << QByteArray("/:/private/private.txt") << QString();
    // ".." inside a resource path is refused, even though the path starts with the allowed prefix.
    QTest::newRow("resource climbing out") << QByteArray("/:/web/../private/private.txt") << QString();
}

void TestHttpParts::staticFiles()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);
    // Each row rebuilds the folder tree in a fresh temporary directory: web with index.html and
    // sub/a.txt, plus outside.txt and out/o.txt beside it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString web = dir.filePath("web");
    QVERIFY(QDir().mkpath(web + "/sub"));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    for (const QString& name :
         {web + "/index.html", web + "/sub/a.txt", dir.filePath("outside.txt"), dir.filePath("out/o.txt")}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // QFile::link creates the symlinks: escape.txt and outdir point outside the web folder, and
    // inner.txt points inside it.
    QVERIFY(QFile::link(dir.filePath("outside.txt"), web + "/escape.txt"));
    QVERIFY(QFile::link(dir.filePath("out"), web + "/outdir"));
    QVERIFY(QFile::link(web + "/sub/a.txt", web + "/inner.txt"));
    // The web folder is given with a trailing slash, and ":/web" is the only resource prefix to be
    // served.
    const HttpStaticFiles files(web + "/", ":/web");
    QString want = expected;
    if (!expected.isEmpty() && !expected.startsWith(':'))
        want = QFileInfo(web + '/' + expected).canonicalFilePath();
    QCOMPARE(files.resolve(path), want);
}

void TestHttpParts::configFromSettings()
{
    // The command server hands the listener an in-memory QSettings with text values.
    QSettings settings(QString(), QSettings::IniFormat);
    settings.setValue("port", 2336);
    // Values arrive as text and are parsed as numbers: "50000" becomes 50000.
    settings.setValue("maxRequestSize", "50000");
    settings.setValue("readTimeout", "abc"); // unreadable: default
    settings.setValue("maxThreads", "0");    // below the minimum: default
    // Surrounding spaces are trimmed before parsing, so " 4096 " reads as 4096.
    settings.setValue("bodyMinRate", " 4096 ");
    settings.setValue("maxHeaderLines", "-5"); // below the minimum: default
    const HttpServerConfig config = HttpServerConfig::fromSettings(settings);
    QCOMPARE(int(config.port), 2336);
    QCOMPARE(config.maxRequestSize, qint64(50000));
    // The defaults that replace the rejected values: readTimeout 10000, maxThreads 100,
    // maxHeaderLines 100.
    QCOMPARE(config.readTimeout, 10000);
    QCOMPARE(config.maxThreads, 100);
    QCOMPARE(config.bodyMinRate, 4096);
    QCOMPARE(config.maxHeaderLines, 100);
    QVERIFY(config.host.isEmpty()); // loopback

    settings.setValue("port", 70000);
    // A port beyond 65535 yields 0. It does not wrap, which for 70000 would give 70000 - 65536 =
    // 4464.
    QCOMPARE(int(HttpServerConfig::fromSettings(settings).port), 0);
}

void TestHttpParts::responseWriting_data()
{
    QTest::addColumn<QByteArrayList>("parts"); // the last one is written as the last part
    QTest::addColumn<QByteArray>("connection");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("writes"); // to the socket
    // A whole answer leaves in one write: head and body apart, the body's segment waited for the
    // client's delayed acknowledgement of the head on every keep-alive request.
    QTest::newRow("one part") << QByteArrayList{"hello"} << QByteArray()
                              << QByteArray(
                                     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Name: a b\r\n\r\nhello")
                              << 1;
    // The empty middle part adds no chunk, since a zero-size chunk would end the chunked body
    // early. The output holds "one", "two" and the 0 terminator, written in four socket writes.
    QTest::newRow("parts") << QByteArrayList{"one", "", "two"} << QByteArray()
                           << QByteArray(
                                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Name: a b\r\n\r\n"
                                  "3\r\none\r\n3\r\ntwo\r\n0\r\n\r\n")
                           << 4;
    // With Connection: close the response uses neither a length nor chunking. The body runs until
    // the connection closes, as "onetwo" in three writes.
    QTest::newRow("parts, closing")
        << QByteArrayList{"one", "two"} << QByteArray("close")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\nX-Name: a b\r\n\r\nonetwo") << 3;
}

void TestHttpParts::responseWriting()
{
    QFETCH(QByteArrayList, parts);
    QFETCH(QByteArray, connection);
    QFETCH(QByteArray, expected);
    QFETCH(int, writes);
    CountingBuffer out;
    out.open(QIODevice::WriteOnly);
    HttpResponse response(&out);
    // Headers must be set before the first write, because the first write sends the head.
    response.setHeader("X-Name", "a b");
    if (!connection.isEmpty())
        response.setHeader("Connection", connection);
    for (int i = 0; i < parts.size(); ++i)
        response.write(parts[i], i == parts.size() - 1);
    QVERIFY(response.hasSentLastPart());
    // A write after the last part adds nothing, as the exact comparison of out.data() below shows.
    response.write("after the end", true);
    QCOMPARE(out.data(), expected);
    QCOMPARE(out.writes, writes);
}

void TestHttpParts::headerValuesCannotSplitTheAnswer()
{
    // A handler copies request values (a file name, a cookie) into headers.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    HttpResponse response(&out);
    // Every value carrying CR LF (status text, header value, header name and cookie value) goes
    // into the same response, and the answer is checked below.
    response.setStatus(200, "OK\r\nX-Status: injected");
    response.setHeader("Content-Disposition", "attachment; filename=\"a\r\nSet-Cookie: admin=1\"");
    response.setHeader("X-Name\r\nX-Evil", "v");
    HttpCookie cookie;
    cookie.name = "session";
    cookie.value = "abc\r\nX-Cookie: injected; Path=/";
    response.setCookie(cookie);
    response.write("body", true);
    const QList<QByteArray> lines = out.data().split('\n');
    // Exactly one blank line, so the head ends only once and no injected text becomes a header or
    // body of its own.
    QCOMPARE(out.data().count("\r\n\r\n"), 1);
    for (const QByteArray& line : lines) {
        QVERIFY2(!line.startsWith("Set-Cookie: admin") && !line.startsWith("X-Status") &&
                     !line.startsWith("X-Evil") && !line.startsWith("X-Cookie"),
                 line.constData());
    }
    // The cookie value "abc\r\nX-Cookie: injected; Path=/" is written with CR, LF and ';' removed,
    // giving "abcX-Cookie: injected Path=/", and "; Version=1" follows it.
    QVERIFY(out.data().contains("Set-Cookie: session=abcX-Cookie: injected Path=/; Version=1\r\n"));
}

void TestHttpParts::tokens()
{
    const QByteArray a = HttpAccessPolicy::generateToken();
    const QByteArray b = HttpAccessPolicy::generateToken();
    // Each token is 64 characters long.
    QCOMPARE(a.size(), 64);
    // Two calls return different tokens.
    QVERIFY(a != b);
    // The token decodes as hex to non-empty bytes.
    QVERIFY(!QByteArray::fromHex(a).isEmpty());
}

// Runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestHttpParts)
#include "tst_httpparts.moc"
