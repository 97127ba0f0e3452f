/*
 * A TCP server that creates its handler pool when listen() is called and keeps its own copy of the
 * access policy, so a pool recreated by a later listen() gets the current policy. Each accepted
 * descriptor goes to a pool handler; when none is available, a short-lived socket writes a 503
 * answer and closes.
 */
#include "httplistener.h"

#include "httpaccesspolicy.h"
#include "httpconnectionhandler.h"
#include "httpconnectionhandlerpool.h"

#include <QSettings>
#include <QTcpSocket>
#include <QTimer>

HttpListener::HttpListener(const QSettings& settings, HttpRequestHandler* requestHandler, QObject* parent)
    : HttpListener(HttpServerConfig::fromSettings(settings), requestHandler, parent)
{
}

HttpListener::HttpListener(const HttpServerConfig& config, HttpRequestHandler* requestHandler,
                           QObject* parent)
    : QTcpServer(parent), m_config(config), m_requestHandler(requestHandler),
      m_policy(std::make_shared<const HttpAccessPolicy>())
{
    // A failure to bind is only logged; callers check isListening().
    listen();
}

HttpListener::~HttpListener()
{
    close();
    qDebug("HttpListener: destroyed");
}

void HttpListener::listen()
{
    // After close() deleted the pool, listen() builds a new one and gives it the current policy.
    if (!m_pool) {
        m_pool = new HttpConnectionHandlerPool(m_config, m_requestHandler, this);
        m_pool->setAccessPolicy(m_policy);
    }
    const QString host = m_config.host.trimmed();
    QHostAddress address(QHostAddress::LocalHost);
    // An empty host keeps the loopback default; "any" and "*" both mean every interface.
    if (host.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0 || host == QLatin1String("*"))
        address = QHostAddress::Any;
    else if (!host.isEmpty() && !address.setAddress(host))
        qCritical("HttpListener: invalid host %s, listening on loopback", qPrintable(host));
    if (QTcpServer::listen(address, m_config.port))
        qDebug("HttpListener: Listening on port %i", int(serverPort()));
    else
        qCritical("HttpListener: Cannot bind on port %i: %s", int(m_config.port), qPrintable(errorString()));
}

void HttpListener::close()
{
    QTcpServer::close();
    // Listening stops before the pool goes, so no new descriptor arrives while its handlers are
    // destroyed.
    delete m_pool;
    m_pool = nullptr;
    qDebug("HttpListener: closed");
}

void HttpListener::setAccessPolicy(const HttpAccessPolicy& policy)
{
    // A new shared object is made for each change, so handlers still holding the old policy keep a
    // valid one.
    m_policy = std::make_shared<const HttpAccessPolicy>(policy);
    if (m_pool)
        m_pool->setAccessPolicy(m_policy);
}

std::shared_ptr<const HttpAccessPolicy> HttpListener::accessPolicy() const
{
    return m_policy;
}

void HttpListener::incomingConnection(qintptr socketDescriptor)
{
    bool takeOver = false;
    // After close() the pool is null, so a late descriptor gets the 503 answer.
    HttpConnectionHandler* handler = m_pool ? m_pool->getConnectionHandler(takeOver) : nullptr;
    if (handler) {
        handler->assignConnection(socketDescriptor, takeOver);
        return;
    }
    qDebug("HttpListener: Too many incoming connections");
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Whichever comes first, the disconnect or the one-second timer, deletes the socket; the timer
    // uses the socket as context, so its lambda is dropped if the socket is already gone.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A client that does not take the refusal does not keep the socket.
    QTimer::singleShot(1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write("HTTP/1.1 503 too many connections\r\nConnection: close\r\n\r\nToo many connections\r\n");
    socket->disconnectFromHost();
}
