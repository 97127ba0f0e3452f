/*
 * Runs the WebSocket and HTTP front ends of the command set. New sockets are checked against the
 * shared access policy, WebSocket text is queued and drained by a 30 ms timer, and HTTP actions
 * arrive through NHttpServer's onAction on the connection's own thread. Both paths end in
 * processMessage, which looks up the lower-cased name in m_commandTable under m_tableLock. That
 * table is filled only by updateCommandReference, so commands added with addCommand are found only
 * after it runs. Disconnecting and dropping a client both remove it from m_clients, the queue
 * counters and the push hub before the socket is deleted later.
 */
#include "htwsserver.h"

#include "api/http/httpaccesspolicy.h"
#include "apiactionhandler.h"
#include "commandinfoholder.h"
#include "help.h"
#include "htwscommand.h"
#include "htwspushhub.h"
#include "jsonmessagereader.h"
#include "nhttpserver.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace {

// Set while a WebSocket message executes on this thread; each thread has its own.
thread_local QWebSocket* t_currentClient = nullptr;

// Sets t_currentClient for this object's lifetime, so the slot returns to null even if
// processAnyMessage leaves early. It resets to null rather than to an earlier value, so a nested
// scope would clear the outer client too soon.
struct CurrentClientScope
{
    explicit CurrentClientScope(QWebSocket* client) { t_currentClient = client; }
    ~CurrentClientScope() { t_currentClient = nullptr; }
};

// Local wall-clock time down to milliseconds, written into every answer's "time" member.
QString timeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz"));
}

} // namespace

HTWSServer::HTWSServer(int portHTTP, int portWebSocket, const QString& folder, const QString& serverName,
                       QObject* parent)
    : QObject(parent), m_portWebSocket(portWebSocket), m_portHTTP(portHTTP),
      m_policy(std::make_shared<const HttpAccessPolicy>())
{
    Q_INIT_RESOURCE(api); // the reference template lives in this static library
    m_help = new Help(this);
    m_commands.append(m_help);
    // m_folder is given a trailing slash so file names can be appended directly; NHttpServer below
    // receives the folder unchanged.
    m_folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    m_webSocketServer = new QWebSocketServer(serverName, QWebSocketServer::NonSecureMode, this);
    // A handshake that never completes would hold its socket for ever.
    m_webSocketServer->setHandshakeTimeout(handshakeTimeoutMs);
    // Created without a Qt parent, so the destructor deletes it explicitly.
    m_httpServer = new NHttpServer(static_cast<unsigned>(portHTTP), folder, nullptr);
    m_pushHub = new HTWSPushHub(this);
}

HTWSServer::~HTWSServer()
{
    stop();
    delete m_httpServer; // its connection threads end before the commands they call
}

// Safe to call again, as setAccessPolicy does: a server that is already listening is kept, the
// timer is created once, and Qt::UniqueConnection stops repeated calls from adding duplicate
// slots. The result is true only when both servers listen.
bool HTWSServer::start()
{
    const QHostAddress address = m_policy->networkMode() ? QHostAddress::Any : QHostAddress::LocalHost;
    const bool listening = m_webSocketServer->isListening() ||
                           m_webSocketServer->listen(address, static_cast<quint16>(m_portWebSocket));
    // A failed WebSocket bind is only logged; the timer and the HTTP connection are still set up,
    // so HTTP commands keep working.
    if (!listening)
        qCritical("HTWSServer: cannot listen on WebSocket port %d: %s", m_portWebSocket,
                  qPrintable(m_webSocketServer->errorString()));
    if (!m_queueTimer) {
        m_queueTimer = new QTimer(this);
        m_queueTimer->setInterval(30);
        connect(m_queueTimer, &QTimer::timeout, this, &HTWSServer::processQueue);
    }
    m_queueTimer->start();
    connect(m_webSocketServer, &QWebSocketServer::newConnection, this, &HTWSServer::onNewConnection,
            Qt::UniqueConnection);
    connect(m_webSocketServer, &QWebSocketServer::sslErrors, this, &HTWSServer::onSslErrors,
            Qt::UniqueConnection);
    connect(m_webSocketServer, &QWebSocketServer::originAuthenticationRequired, this,
            &HTWSServer::onOriginAuthentication, Qt::UniqueConnection);
    // DirectConnection lets onHttpAction fill result and handled by reference on the HTTP thread
    // before the emit returns, which a queued connection could not do.
    connect(m_httpServer, &NHttpServer::onAction, this, &HTWSServer::onHttpAction,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    return listening && m_httpServer->isListening();
}

// Connected sockets stay open, since they are children of this object. disconnect(this) removes
// every link from both servers to this object, so start() must connect them again.
void HTWSServer::stop()
{
    m_webSocketServer->close();
    m_webSocketServer->disconnect(this);
    m_httpServer->disconnect(this);
    if (m_queueTimer)
        m_queueTimer->stop();
}

// Once the server is listening, the bound port is reported; this differs from the requested one
// when port 0 asked for any free port.
int HTWSServer::portHTTP() const
{
    return m_httpServer->isListening() ? int(m_httpServer->port()) : m_portHTTP;
}

int HTWSServer::portWebSocket() const
{
    return m_webSocketServer->isListening() ? int(m_webSocketServer->serverPort()) : m_portWebSocket;
}

void HTWSServer::setAccessPolicy(const HttpAccessPolicy& policy)
{
    // Worked out before m_policy is replaced, because it compares the old mode with the new one.
    // Only a listening server whose network mode changes needs a new bind address.
    const bool rebind = m_webSocketServer->isListening() && policy.networkMode() != m_policy->networkMode();
    m_policy = std::make_shared<const HttpAccessPolicy>(policy);
    m_httpServer->setAccessPolicy(policy);
    if (rebind) {
        // Same port, other interfaces; connected clients stay.
        m_portWebSocket = m_webSocketServer->serverPort();
        m_webSocketServer->close();
        start();
    }
}

QWebSocket* HTWSServer::currentWebSocketClient()
{
    return t_currentClient;
}

// Runs outside the queue with no current client, so commands that need a WebSocket client get null
// here.
QString HTWSServer::processManualMessage(const QString& message)
{
    return QString::fromUtf8(
        QJsonDocument(processAnyMessage(message, QByteArray())).toJson(QJsonDocument::Indented));
}

// The table and the help contents are replaced together under one write lock, so processMessage on
// an HTTP thread waits instead of seeing a half-built table.
void HTWSServer::updateCommandReference()
{
    CommandInfoHolder info(m_commands);
    {
        QWriteLocker lock(&m_tableLock);
        m_commandTable.clear();
        // Keys are lower-cased to match processMessage. If two commands share a name, the later
        // one in m_commands replaces the earlier.
        for (HTWSCommand* command : qAsConst(m_commands))
            m_commandTable.insert(command->name().toLower(), command);
        m_help->setCommands(info);
    }
    // The previous page stays alive (a request may still be sending it) but is no longer found.
    if (m_apiHandler)
        m_httpServer->removeAction(m_apiHandler);
    // Built from the current template path, so setReferenceTemplatePath must be called before this
    // to take effect.
    m_apiHandler = new APIActionHandler(m_referenceTemplatePath, this, this);
    m_httpServer->addAction(m_apiHandler);
}

void HTWSServer::onOriginAuthentication(QWebSocketCorsAuthenticator* authenticator)
{
    // The origin is checked against the HTTP port, because pages served there are the ones allowed
    // to open the socket.
    const bool allowed = m_policy->isOriginAllowed(authenticator->origin().toUtf8(), quint16(portHTTP()));
    authenticator->setAllowed(allowed);
    if (!allowed) {
        qDebug("HTWSServer: refused a WebSocket handshake from origin %s",
               qPrintable(authenticator->origin()));
        emit clientRefused(QStringLiteral("foreign origin"));
    }
}

void HTWSServer::refuse(QWebSocket* socket, const QString& reason)
{
    qDebug("HTWSServer: refused WebSocket client %s: %s", qPrintable(socket->peerAddress().toString()),
           qPrintable(reason));
    // Closed with a policy-violation code and the reason, then deleted on return to the event
    // loop. It was never added to m_clients.
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    socket->deleteLater();
    emit clientRefused(reason);
}

void HTWSServer::onNewConnection()
{
    // Takes every pending socket in one call, since a single newConnection signal may stand for
    // several connections.
    while (QWebSocket* socket = m_webSocketServer->nextPendingConnection()) {
        const QNetworkRequest request = socket->request();
        // The token header is used when it is present; only an empty header falls back to the
        // "token" query parameter.
        QByteArray token = request.rawHeader("X-Talvimark-Token");
        if (token.isEmpty())
            token = QUrlQuery(request.url()).queryItemValue(QStringLiteral("token")).toUtf8();
        // The Origin was checked during the handshake (against the HTTP port whose pages may
        // connect); here the Host (DNS rebinding) and, for another machine, the token.
        const HttpAccessPolicy::Verdict verdict =
            m_policy->check(request.rawHeader("Host"), QByteArray(), QByteArray(), token,
                            socket->peerAddress(), quint16(portWebSocket()));
        if (verdict != HttpAccessPolicy::Verdict::Allowed) {
            refuse(socket, QString::fromUtf8(HttpAccessPolicy::reason(verdict)));
            continue;
        }
        // Reparented so the socket is destroyed with the server. The size limits make Qt reject
        // larger messages before they reach processTextMessage.
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(maxMessageSize);
        socket->setMaxAllowedIncomingFrameSize(maxMessageSize);
        connect(socket, &QWebSocket::textMessageReceived, this, &HTWSServer::processTextMessage);
        connect(socket, &QWebSocket::binaryMessageReceived, this, &HTWSServer::processBinaryMessage);
        connect(socket, &QWebSocket::disconnected, this, &HTWSServer::socketDisconnected);
        m_clients.insert(socket);
    }
}

void HTWSServer::onSslErrors()
{
    qDebug("Ssl errors occurred");
}

void HTWSServer::processTextMessage(const QString& message)
{
    QWebSocket* socket = qobject_cast<QWebSocket*>(sender());
    if (!socket || !m_clients.contains(socket))
        return;
    // operator[] inserts 0 for a client's first message. The check comes before the append, so a
    // client can hold at most 1000 waiting entries, and its 1001st message drops it.
    int& queued = m_queuedPerClient[socket];
    if (queued >= maxQueuedPerClient) {
        // A client that sends faster than its commands run would grow the queue without bound.
        dropClient(socket, "floods the command queue");
        return;
    }
    ++queued;
    m_queue.append({socket, m_messageCounter++, message});
}

// Binary messages are not commands: they go straight back to the sending client, under the same
// backlog limit as answers.
void HTWSServer::processBinaryMessage(const QByteArray& message)
{
    QWebSocket* socket = qobject_cast<QWebSocket*>(sender());
    if (!socket || !m_clients.contains(socket))
        return;
    // For example, 7.9 MiB still waiting plus a 200 KiB message exceeds the 8 MiB maxSendBacklog
    // and disconnects the client.
    if (socket->bytesToWrite() + message.size() > maxSendBacklog) {
        dropClient(socket, "does not read its answers");
        return;
    }
    socket->sendBinaryMessage(message);
}

// Queued messages of this client stay in m_queue; processQueue skips them because the socket is no
// longer in m_clients.
void HTWSServer::socketDisconnected()
{
    QWebSocket* socket = qobject_cast<QWebSocket*>(sender());
    if (!socket)
        return;
    m_clients.remove(socket);
    m_queuedPerClient.remove(socket);
    m_pushHub->removeClient(socket);
    socket->deleteLater();
}

bool HTWSServer::sendToClient(QWebSocket* client, const QString& text)
{
    if (!m_clients.contains(client))
        return false;
    // The check uses the backlog before this text is added, so an answer larger than the remaining
    // room drops the client instead of being sent.
    if (client->bytesToWrite() + text.size() > maxSendBacklog) {
        dropClient(client, "does not read its answers");
        return false;
    }
    client->sendTextMessage(text);
    return true;
}

// abort() closes without a closing handshake and discards unsent data. deleteLater keeps the
// pointer valid for the rest of the current call chain, such as processQueue's later m_clients
// check.
void HTWSServer::dropClient(QWebSocket* client, const char* why)
{
    qDebug("HTWSServer: client %s %s; disconnected", qPrintable(client->peerAddress().toString()), why);
    m_clients.remove(client);
    m_queuedPerClient.remove(client);
    m_pushHub->removeClient(client);
    client->abort();
    client->deleteLater();
}

// Empties the whole queue in one tick, strictly in arrival order. The counter is decremented
// before the command runs, so the client can queue again straight away.
void HTWSServer::processQueue()
{
    while (!m_queue.isEmpty()) {
        const QueuedMessage entry = m_queue.takeFirst();
        if (!m_clients.contains(entry.socket))
            continue;
        auto queued = m_queuedPerClient.find(entry.socket);
        if (queued != m_queuedPerClient.end())
            --*queued;
        QJsonObject answer;
        {
            CurrentClientScope scope(entry.socket);
            answer = processAnyMessage(entry.text, QByteArray());
        }
        // Checked again because the command, or a send it made through sendToClient, may have
        // dropped this client.
        if (m_clients.contains(entry.socket))
            sendToClient(entry.socket,
                         QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)));
    }
}

// Accepts three forms: a JSON object, a bare command name, or name?key=value&key=value. For
// example, "status?node=2&verbose" gives command "status" with node "2" and verbose empty. A
// second '?' makes parts.size() 3, which leaves no command and gives the "Please specify" error.
QJsonObject HTWSServer::processAnyMessage(const QString& message, QByteArray body)
{
    QJsonObject answer;
    QString command;
    QMap<QString, QString> args;
    if (message.startsWith(QLatin1Char('{'))) {
        QString error;
        // On a JSON error the command is cleared, so the answer carries both jsonError and the
        // generic error.
        if (!JsonMessageReader::read(message.toUtf8(), command, args, error)) {
            answer[QStringLiteral("jsonError")] = error;
            command.clear();
        }
    } else if (!message.contains(QLatin1Char('?'))) {
        command = message;
    } else {
        const QStringList parts = message.split(QLatin1Char('?'));
        if (parts.size() == 2) {
            command = parts[0];
            for (const QString& piece : parts[1].split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                const QStringList pair = piece.split(QLatin1Char('='));
                // A piece with several '=' keeps only the text between the first two, so "a=1=2"
                // gives a="1". A repeated key keeps its last value.
                args[pair[0]] = pair.size() > 1 ? pair[1] : QString();
            }
        }
    }
    if (!command.isEmpty()) {
        answer[QStringLiteral("command")] = command;
        const bool ok = processMessage(ReferrerWebSocket, command, answer, body, args);
        answer[QStringLiteral("result")] = ok;
    } else {
        answer[QStringLiteral("error")] =
            QStringLiteral("Please specify a command (e.g. '{\"command\":\"listDevices\"}')");
        answer[QStringLiteral("result")] = false;
    }
    answer[QStringLiteral("time")] = timeText();
    return answer;
}

bool HTWSServer::processMessage(Referrer referrer, QString& action, QJsonObject& result, QByteArray body,
                                QMap<QString, QString>& args)
{
    // Lower-cased in place, so the caller's string and the "command" member both show the
    // lower-case name. The lock covers only the lookup; the command itself runs unlocked.
    action = action.toLower();
    result[QStringLiteral("command")] = action;
    HTWSCommand* command = nullptr;
    {
        QReadLocker lock(&m_tableLock);
        command = m_commandTable.value(action);
    }
    if (!command) {
        result[QStringLiteral("error")] =
            QStringLiteral("Unsupported command '") + action +
            QStringLiteral("'. Please use 'help' command to see the list of supported commands");
        return false;
    }
    // A non-empty body selects the body variant; WebSocket messages always pass an empty body.
    if (!body.isEmpty())
        return command->processCommandWithBody(referrer, result, args, body);
    return command->processCommand(referrer, result, args);
}

void HTWSServer::onHttpAction(QString action, QMap<QString, QString>& args, QByteArray& body,
                              QJsonObject& result, bool& handled)
{
    // action is a copy, so removing every '/' (for example, "/Help" becomes "help") does not
    // change the caller's string. handled reports the command's success.
    QString name = action.remove(QLatin1Char('/')).toLower();
    handled = processMessage(ReferrerHttp, name, result, body, args);
}
