/*
 * Serves the command server over HTTP. A listener built from in-memory settings hands each request
 * through NHttpRequestHandler to action(). action() parses the query and copies the handler lists
 * under a read lock. It then tries raw path handlers, JSON handlers, the onAction signal,
 * "/hello", base64 downloads and the web folder's static files, and answers anything else with
 * JSON. The handler lists, folder and file resolver are shared with the connection threads under
 * m_lock, and setAccessPolicy replaces the whole listener when the network mode flips.
 */
#include "nhttpserver.h"

#include "actionhandler.h"
#include "jsonanswerparts.h"
#include "api/http/httpaccesspolicy.h"
#include "api/http/httplistener.h"
#include "api/http/httprequest.h"
#include "api/http/httpresponse.h"
#include "api/http/httpstaticfiles.h"
#include "nhttprequesthandler.h"
#include "rawactionhandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QSettings>
#include <QUrl>

#include <optional>

namespace {

// Appends a trailing slash when it is missing, so "web" and "web/" both become "web/" and file
// names can be joined straight on.
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Announces the whole body as one range: a size of 1000 gives "bytes 0-999/1000".
QByteArray contentRange(qint64 size)
{
    return "bytes 0-" + QByteArray::number(size - 1) + '/' + QByteArray::number(size);
}

} // namespace

// The folder and the request handler must exist before the listener is created, because
// createListener hands m_requestHandler to it.
NHttpServer::NHttpServer(unsigned port, const QString& folder, QObject* parent)
    : QObject(parent), m_port(port)
{
    setFolder(folder);
    m_requestHandler = new NHttpRequestHandler(this, this);
    createListener(false);
}

void NHttpServer::createListener(bool networkWide)
{
    QSettings settings(QString(), QSettings::IniFormat); // in memory only
    settings.setValue(QStringLiteral("port"), m_port);
    settings.setValue(QStringLiteral("maxRequestSize"), 50000000);
    // Without "host" the stack binds to loopback; other machines are served only on request.
    if (networkWide)
        settings.setValue(QStringLiteral("host"), QStringLiteral("any"));
    // The listener is a child of this server; m_networkWide records the mode it was built with, so
    // setAccessPolicy can tell when a rebind is needed.
    m_listener = new HttpListener(settings, m_requestHandler, this);
    m_networkWide = networkWide;
}

NHttpServer::~NHttpServer()
{
    close(); // the connection threads must be gone before the handlers they call
}

void NHttpServer::close()
{
    if (m_listener)
        m_listener->close();
}

void NHttpServer::addAction(ActionHandler* handler)
{
    // Requests already running work on their own copy of the lists, so a handler added here is
    // first seen by the next request.
    QWriteLocker lock(&m_lock);
    m_actions.append(handler);
}

void NHttpServer::addAction(RawActionHandler* handler)
{
    QWriteLocker lock(&m_lock);
    m_rawActions.append(handler);
}

void NHttpServer::removeAction(RawActionHandler* handler)
{
    // removeAll drops every entry of a handler that was added more than once.
    QWriteLocker lock(&m_lock);
    m_rawActions.removeAll(handler);
}

void NHttpServer::setFolder(const QString& folder)
{
    // The directory is created outside the lock; the new resolver replaces m_files as a fresh
    // shared object, so a request still holding the old one finishes with the old folder.
    QDir().mkpath(folder);
    QWriteLocker lock(&m_lock);
    m_folder = withSlash(folder);
    m_files = std::make_shared<const HttpStaticFiles>(m_folder, QString::fromLatin1(resourcePrefix));
}

QString NHttpServer::currentFolder() const
{
    QReadLocker lock(&m_lock);
    return m_folder;
}

unsigned NHttpServer::port() const
{
    // Asks the listener rather than returning m_port, so it reports the port actually bound.
    return m_listener->serverPort();
}

bool NHttpServer::isListening() const
{
    return m_listener->isListening();
}

void NHttpServer::setAccessPolicy(const HttpAccessPolicy& policy)
{
    // Only a change of network mode rebuilds the listener; the policy itself is then applied to
    // whichever listener is current.
    if (policy.networkMode() != m_networkWide) {
        // Same port (the one in use when it was chosen by the system), other interfaces.
        if (m_listener->isListening())
            m_port = m_listener->serverPort();
        delete m_listener; // closes it; its connections end first
        createListener(policy.networkMode());
    }
    m_listener->setAccessPolicy(policy);
}

// Only the part after the first '?' counts: pieces are split on '&', keys are trimmed and decoded,
// values are not trimmed and keep any further '=' signs. Example: "?a=1&b=x=y&=z&c&a=2" gives
// a="2" (the later duplicate wins), b="x=y" and c="", while "=z" is skipped for its empty key.
QMap<QString, QString> NHttpServer::parseUrl(const QString& url)
{
    QMap<QString, QString> map;
    const int question = url.indexOf(QLatin1Char('?'));
    if (question < 0)
        return map;
    const QStringList pieces = url.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        QStringList parts = piece.split(QLatin1Char('='));
        const QString key = QUrl::fromPercentEncoding(parts.takeFirst().trimmed().toUtf8());
        if (key.isEmpty())
            continue;
        map.insert(key, QUrl::fromPercentEncoding(parts.join(QLatin1Char('=')).toUtf8()));
    }
    return map;
}

bool NHttpServer::action(const QString& requestPath, HttpRequest& request, HttpResponse& response)
{
    QString path = requestPath;
    // The query comes from the raw, still percent-encoded path; parseUrl decodes keys and values
    // itself.
    QMap<QString, QString> args = parseUrl(QString::fromUtf8(request.getRawPath()));
    // Stays false unless a handler or an onAction receiver sets it.
    QJsonObject result{{QStringLiteral("result"), false}};
    QByteArray body = request.getBody();
    // The signal takes the path by reference, so a directly connected receiver can change which
    // handler matches below.
    emit preaction(path);
    bool handled = false;
    // Sample arrays of a compact answer are written straight to text when it is sent.
    JsonAnswerParts parts;
    // The scope lives until action returns, covering every sendJson call below; with "pretty" none
    // is opened and the whole answer goes through QJsonDocument.
    std::optional<JsonAnswerParts::Scope> partsScope;
    if (!args.contains(QStringLiteral("pretty")))
        partsScope.emplace(parts);

    QList<RawActionHandler*> rawActions;
    QList<ActionHandler*> actions;
    std::shared_ptr<const HttpStaticFiles> files;
    {
        QReadLocker lock(&m_lock);
        rawActions = m_rawActions;
        actions = m_actions;
        files = m_files;
    }
    for (RawActionHandler* handler : qAsConst(rawActions)) {
        // A name matches as a case-insensitive prefix, so a handler named "data" also takes
        // "/DataSet"; the first match decides, even when its action returns false.
        if (path.startsWith(QLatin1Char('/') + handler->name(), Qt::CaseInsensitive)) {
            handled = handler->action(args, body, response);
            break;
        }
    }
    // A raw handler wrote the response itself, so nothing else may be written.
    if (handled)
        return true;
    for (ActionHandler* handler : qAsConst(actions)) {
        if (path.startsWith(QLatin1Char('/') + handler->name(), Qt::CaseInsensitive)) {
            handled = handler->action(args, body, result);
            break;
        }
    }
    if (!handled) {
        // Receivers get args, body and result by reference and mark success through handled or a
        // true "result".
        emit onAction(path, args, body, result, handled);
        if (result.value(QStringLiteral("result")).toBool())
            handled = true;
    }
    // An "asfile" result is sent as a download further down instead of as JSON.
    if (handled && !result.contains(QStringLiteral("asfile"))) {
        sendJson(result, handled, args, parts, response);
        return true;
    }
    if (path == QLatin1String("/hello")) {
        result[QStringLiteral("hello")] = QStringLiteral("there");
        sendJson(result, true, args, parts, response);
        return true;
    }
    if (path.isEmpty() || path == QLatin1String("/"))
        path = QStringLiteral("/index.html");
    if (result.contains(QStringLiteral("asfile"))) {
        // "asfile" holds base64 text; the decoded bytes go out as a plain-text attachment named by
        // "filename".
        const QByteArray data =
            QByteArray::fromBase64(result.value(QStringLiteral("asfile")).toString().toLatin1());
        response.setHeader("Content-Type", "text/plain");
        response.setHeader("Content-Length", data.size());
        response.setHeader("Accept-Ranges", "bytes");
        response.setHeader("Content-Disposition",
                           "attachment; filename=\"" +
                               result.value(QStringLiteral("filename")).toString().toUtf8() + '"');
        response.setHeader("Content-Range", contentRange(data.size()));
        response.write(data, true);
        return true;
    }
    const QString file = files->resolve(path.toUtf8());
    // An empty resolve result, or a file that cannot be opened, falls through to the JSON answer.
    if (!file.isEmpty() && sendStaticFile(file, response))
        return true;
    // Nothing matched, so the JSON answer carries result false.
    sendJson(result, handled, args, parts, response);
    return true;
}

// Reads the whole file into memory; returns false when it cannot be opened, letting the caller
// answer with JSON.
bool NHttpServer::sendStaticFile(const QString& fileName, HttpResponse& response) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    QByteArray mime =
        QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toUtf8();
    // The plain type is kept before the charset is appended, so the mp4 and webm suffix checks
    // below still match.
    const QByteArray mimeName = mime;
    if (mime.contains("html") || mime.contains("javascript"))
        mime += "; charset=UTF-8";
    response.setHeader("Content-Type", mime);
    response.setHeader("Content-Length", data.size());
    response.setHeader("Accept-Ranges", "bytes");
    // Keep-alive headers are added unless the response is already marked to close.
    if (response.getHeader("Connection").compare("close", Qt::CaseInsensitive) != 0) {
        response.setHeader("Connection", "keep-alive");
        response.setHeader("Keep-Alive", "timeout=30, max=1000");
    }
    if (mimeName.endsWith("mp4") || mimeName.endsWith("webm"))
        response.setHeader("Content-Range", contentRange(data.size()));
    response.write(data, true);
    return true;
}

// A true "result" set by a handler is kept and anything else is replaced by handled. The local
// time is added as yyyy.MM.dd-hh.mm.ss.zzz, and "pretty" in the query selects indented output over
// the compact writer.
void NHttpServer::sendJson(QJsonObject& result, bool handled, const QMap<QString, QString>& args,
                           const JsonAnswerParts& parts, HttpResponse& response)
{
    if (result.value(QStringLiteral("result")) != QJsonValue(true))
        result[QStringLiteral("result")] = handled;
    result[QStringLiteral("time")] =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz"));
    response.setHeader("Content-Type", "text/json; charset=UTF-8");
    if (args.contains(QStringLiteral("pretty")))
        response.write(QJsonDocument(result).toJson(QJsonDocument::Indented), true);
    else
        response.write(parts.toCompactJson(result), true);
}
