/*
 * Serves one HTTP connection at a time on the handler's own thread. The pool hands over socket
 * descriptors through assignConnection, which queues them under a mutex and wakes acceptAssigned
 * in the handler's thread. processInput then feeds socket bytes into an HttpRequest and checks
 * access before a body is read. serve checks access again, runs the request handler, then either
 * keeps the connection alive or closes it gracefully. A phase (Idle, Head, Body, Closing) with its
 * deadlines drives one single-shot timer through armTimer and checkDeadlines. The idle, busy and
 * take-over flags are atomics that the pool reads from other threads.
 */
#include "httpconnectionhandler.h"

#include "httpaccesspolicy.h"
#include "httpconnectionhandlerpool.h"
#include "httprequest.h"
#include "httprequesthandler.h"
#include "httpresponse.h"

#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <exception>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <unistd.h>
#endif

namespace {

// Bytes of an answer that may wait in our own buffer before the next request is read.
constexpr qint64 outputHighWater = 256 * 1024;
// Used both as the socket's read buffer limit and as the size of each slice processInput reads,
// which bounds what one connection buffers.
constexpr qint64 readBufferSize = 64 * 1024;
// How long a closing connection's last answer may take when no write deadline is running.
constexpr qint64 closeGrace = 1000;

// Closes a raw descriptor that no QTcpSocket owns, with the platform's own call.
void closeDescriptor(qintptr descriptor)
{
#ifdef Q_OS_WIN
    ::closesocket(SOCKET(descriptor));
#else
    ::close(int(descriptor));
#endif
}

} // namespace

HttpConnectionHandler::HttpConnectionHandler(const HttpServerConfig& config,
                                             HttpRequestHandler* requestHandler,
                                             const HttpConnectionHandlerPool* pool)
    : m_config(config), m_requestHandler(requestHandler), m_pool(pool), m_thread(new QThread)
{
    // The handler moves to its thread before the thread starts, so its queued slots run there. The
    // thread has no parent and is deleted by the destructor.
    m_thread->setObjectName(QStringLiteral("HttpConnection"));
    moveToThread(m_thread);
    m_thread->start();
}

HttpConnectionHandler::~HttpConnectionHandler()
{
    // stopThread waits for the thread to end, so the delete that follows never destroys a running
    // thread.
    if (m_thread->isRunning())
        stopThread();
    delete m_thread;
}

void HttpConnectionHandler::assignConnection(qintptr socketDescriptor, bool takeOver)
{
    // Called from the pool's thread, so several descriptors may gather before the handler's thread
    // runs.
    std::lock_guard<std::mutex> lock(m_handOverMutex);
    m_assigned.emplace_back(socketDescriptor, takeOver);
    // Only one wake is posted until acceptAssigned takes the list, so a burst of assignments costs
    // a single queued call.
    if (!m_wakePosted) {
        m_wakePosted = true;
        QMetaObject::invokeMethod(this, "acceptAssigned", Qt::QueuedConnection);
    }
}

void HttpConnectionHandler::acceptAssigned()
{
    std::vector<std::pair<qintptr, bool>> assigned;
    {
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        // The list is swapped out under the lock and served without it, so assignConnection never
        // waits while a connection is set up. Clearing m_wakePosted in the same step makes the
        // next assignment post a fresh wake.
        assigned.swap(m_assigned);
        m_wakePosted = false;
    }
    for (const auto& [descriptor, takeOver] : assigned) {
        if (takeOver)
            takeOverConnection(descriptor);
        else
            handleConnection(descriptor);
    }
}

void HttpConnectionHandler::finishInThread()
{
    // The socket and timer belong to the handler's thread and are released here.
    if (m_socket) {
        // Signals are cut before abort, so the abort cannot call onDisconnected on a handler that
        // is shutting down.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    delete m_timer;
    m_timer = nullptr;
    m_request.reset();
    m_pending.clear();
    {
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        // A connection assigned while the pool was being torn down would otherwise leak its
        // descriptor.
        for (const auto& assigned : m_assigned)
            closeDescriptor(assigned.first);
        m_assigned.clear();
    }
    // Ends the thread's event loop, which releases the wait in stopThread.
    QThread::currentThread()->quit();
}

void HttpConnectionHandler::stopThread()
{
    // Queued so that the socket and timer are destroyed in the thread that owns them; the caller
    // blocks until that is done.
    QMetaObject::invokeMethod(this, "finishInThread", Qt::QueuedConnection);
    m_thread->wait();
    // Pairs with the thread's last unlock in finishInThread (see m_handOverMutex).
    std::lock_guard<std::mutex> lock(m_handOverMutex);
}

bool HttpConnectionHandler::claimForTakeOver()
{
    // Only a handler flagged idle can be claimed. The compare-exchange lets exactly one of several
    // concurrent callers win. The flag stays set until takeOverConnection clears it.
    if (!m_idle.load())
        return false;
    bool expected = false;
    return m_takeOverPending.compare_exchange_strong(expected, true);
}

void HttpConnectionHandler::setIdle(bool idle)
{
    // Reports idle only when a socket exists and the phase is Idle, whatever the caller passes. A
    // connection that is reading, or closing, is therefore never offered for a take-over.
    m_idle.store(idle && m_socket && m_phase == Phase::Idle);
}

void HttpConnectionHandler::handleConnection(qintptr socketDescriptor)
{
    // The timer is created lazily in the handler's thread, so it belongs to that thread and its
    // timeouts call checkDeadlines there.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &HttpConnectionHandler::checkDeadlines);
    }
    // A connection still held here, the idle one in a take-over, is aborted before the new one is
    // adopted.
    releaseSocket();
    m_socket = new QTcpSocket(this);
    // On failure no socket owns the descriptor, so it is closed by hand and the handler is marked
    // free again.
    if (!m_socket->setSocketDescriptor(socketDescriptor)) {
        qCritical("HttpConnectionHandler: cannot initialize socket: %s", qPrintable(m_socket->errorString()));
        closeDescriptor(socketDescriptor);
        delete m_socket;
        m_socket = nullptr;
        m_busy.store(false);
        return;
    }
    m_socket->setReadBufferSize(readBufferSize);
    // An answer leaves as head and body; with Nagle's algorithm the body's last segment waited
    // for the client's delayed acknowledgement of the head (40 ms per keep-alive request).
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnectionHandler::processInput);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnectionHandler::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnectionHandler::onDisconnected);
    m_clock.start();
    m_phase = Phase::Idle;
    m_idleSince = 0;
    // A deadline of -1 is off. A new connection starts idle with neither a write nor a close
    // deadline.
    m_writeDeadline = -1;
    m_closeDeadline = -1;
    m_pending.clear();
    m_pendingOffset = 0;
    m_request.reset();
    setIdle(true);
    // Reads at once whatever the client has already sent, then arms the deadline of the phase this
    // leaves.
    processInput();
    armTimer();
}

void HttpConnectionHandler::takeOverConnection(qintptr socketDescriptor)
{
    // The pool is exhausted and this connection was idle: it makes room for a new client. A
    // keep-alive client has to expect an idle connection to close.
    m_takeOverPending.store(false);
    handleConnection(socketDescriptor);
}

void HttpConnectionHandler::releaseSocket()
{
    if (!m_socket)
        return;
    // Signals are cut before abort so the abort does not re-enter onDisconnected. deleteLater is
    // used because this may run inside one of the socket's own signals.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_idle.store(false);
}

void HttpConnectionHandler::processInput()
{
    // The loop runs while a socket is open and the connection is not closing. It serves pipelined
    // requests from the same buffered slice one after another.
    while (m_socket && m_phase != Phase::Closing) {
        if (m_socket->bytesToWrite() > outputHighWater)
            break; // resumed by onBytesWritten
        // A new slice is read only once the previous one is used up. Bytes left after one request
        // stay in m_pending for the next.
        if (m_pendingOffset >= m_pending.size()) {
            m_pending = m_socket->read(readBufferSize);
            m_pendingOffset = 0;
            // An empty read means nothing more for now; the next readyRead resumes the loop.
            if (!m_socket || m_pending.isEmpty())
                break;
        }
        // A request's Head phase and its deadline start with its first byte, not when the previous
        // answer ended.
        if (!m_request) {
            m_request.reset(new HttpRequest(m_config));
            m_request->setPeerAddress(m_socket->peerAddress());
            m_phase = Phase::Head;
            m_headStart = now();
            setIdle(false);
        }
        const qint64 consumed =
            m_request->feed(m_pending.constData() + m_pendingOffset, m_pending.size() - m_pendingOffset);
        // feed reports how many bytes it used, so the rest of the slice starts the next request.
        m_pendingOffset += int(consumed);
        switch (m_request->getStatus()) {
        case HttpRequest::abort_size:
            // Size refusals get their own status: 414 for the request line, 431 for the headers,
            // and 413 otherwise.
            switch (m_request->refusal()) {
            case HttpRequest::Refusal::RequestLineTooLong: refuse(414, "URI too long"); break;
            case HttpRequest::Refusal::HeadersTooLarge: refuse(431, "request header fields too large"); break;
            default: refuse(413, "entity too large"); break;
            }
            // Each refusal closes the connection, so the loop is left and no further bytes are
            // parsed.
            return;
        case HttpRequest::abort_broken: refuse(400, "bad request"); return;
        case HttpRequest::complete: serve(); break;
        case HttpRequest::waitForBody:
            // The access check runs only on the first waitForBody after the head. Later passes in
            // Body just keep feeding, and a refusal has already started the close.
            if (m_phase == Phase::Head && !startBody())
                return;
            break;
        default: break;
        }
    }
    armTimer();
}

bool HttpConnectionHandler::startBody()
{
    // A request that its head already disqualifies is answered without reading its body; only
    // the token may still come with a form body.
    const HttpAccessPolicy::Verdict verdict =
        m_pool->accessPolicy()->check(*m_request, m_socket->localPort());
    // serve checks the complete request again, so a request passed here on BadToken still gets a
    // final verdict once its body is known.
    if (verdict != HttpAccessPolicy::Verdict::Allowed && verdict != HttpAccessPolicy::Verdict::BadToken) {
        HttpResponse response(m_socket);
        response.setHeader("Connection", "close");
        writeAccessRefusal(response, verdict);
        m_request.reset();
        closeGracefully();
        return false;
    }
    // The client is told to continue only after the check, so a client that waits for it never
    // sends a body that would be refused.
    if (m_request->getHeader("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_phase = Phase::Body;
    m_bodyStart = now();
    return true;
}

void HttpConnectionHandler::writeAccessRefusal(HttpResponse& response, HttpAccessPolicy::Verdict verdict)
{
    qDebug("HttpConnectionHandler: refused %s %s from %s: %s", m_request->getMethod().constData(),
           m_request->getPath().constData(), qPrintable(m_request->getPeerAddress().toString()),
           HttpAccessPolicy::reason(verdict).constData());
    const int code = HttpAccessPolicy::statusCode(verdict);
    // For example, ForeignHost gives "403 forbidden" with the body "403 Host does not name this
    // server".
    response.setStatus(code, code == 401 ? "unauthorized" : code == 400 ? "bad request" : "forbidden");
    response.setHeader("Content-Type", "text/plain; charset=UTF-8");
    response.write(QByteArray::number(code) + ' ' + HttpAccessPolicy::reason(verdict) + "\r\n", true);
}

void HttpConnectionHandler::refuse(int code, const QByteArray& text)
{
    // The exact texts clients of the earlier server know for 400 and 413.
    QByteArray body;
    if (code == 400)
        body = "400 Bad request\r\n";
    else if (code == 413)
        body = "413 Entity too large\r\n";
    else
        body = QByteArray::number(code) + ' ' + text + "\r\n";
    // Written straight to the socket, with no HttpResponse, because no usable request exists. For
    // example, 431 answers with the body "431 request header fields too large".
    m_socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + text + "\r\nConnection: close\r\n\r\n" +
                    body);
    m_request.reset();
    closeGracefully();
}

void HttpConnectionHandler::serve()
{
    HttpRequest& request = *m_request;
    HttpResponse response(m_socket);
    // HTTP/1.0 requests, upgrades and requests without keep-alive always close after their answer.
    bool closeAfter = !request.keepAlive() || request.isUpgrade() ||
                      request.getVersion().compare("HTTP/1.0", Qt::CaseInsensitive) == 0;
    if (closeAfter)
        response.setHeader("Connection", "close");
    response.setHeadOnly(request.getMethod() == "HEAD");
    bool failed = false;

    // The shared pointer holds one policy for the whole check, even if the server replaces the
    // pool's policy meanwhile.
    const std::shared_ptr<const HttpAccessPolicy> policy = m_pool->accessPolicy();
    const HttpAccessPolicy::Verdict verdict = policy->check(request, m_socket->localPort());
    // For a request without a body this is the only access check.
    if (verdict != HttpAccessPolicy::Verdict::Allowed) {
        writeAccessRefusal(response, verdict);
    } else if (m_requestHandler) {
        // Exceptions stop here, so a failing request handler costs only its own connection, which
        // is closed afterwards.
        try {
            m_requestHandler->service(request, response);
        } catch (const std::exception& e) {
            qCritical("HttpConnectionHandler: request handler failed: %s", e.what());
            failed = true;
        } catch (...) {
            qCritical("HttpConnectionHandler: request handler failed");
            failed = true;
        }
    }
    if (!response.hasSentLastPart()) {
        // A 500 status is set only while nothing has been written, since after that the status
        // line has already gone out.
        if (failed && response.bytesWritten() == 0)
            response.setStatus(500, "internal server error");
        response.write(QByteArray(), true);
    }
    closeAfter = closeAfter || failed;
    // An answer with neither Content-Length nor chunked encoding can only end with the connection,
    // so keep-alive is dropped.
    if (!closeAfter) {
        const bool chunked =
            response.getHeader("Transfer-Encoding").compare("chunked", Qt::CaseInsensitive) == 0;
        closeAfter = response.getHeader("Connection").compare("close", Qt::CaseInsensitive) == 0 ||
                     (!response.getHeaders().contains("Content-Length") && !chunked);
    }
    m_request.reset();
    // A write that finds the client gone aborts the socket, which releases it at once.
    if (!m_socket)
        return;
    if (m_socket->bytesToWrite() > 0) {
        m_socket->flush(); // hands what the kernel takes now, without blocking
        if (!m_socket)
            return;
        const qint64 waiting = m_socket->bytesToWrite();
        // The deadline grows with what is still waiting. With writeTimeout 10000, writeMinRate
        // 1000 and 50000 bytes waiting, it lies 10000 + 50000 = 60000 after now().
        if (waiting > 0)
            m_writeDeadline = now() + m_config.writeTimeout + waiting * 1000 / m_config.writeMinRate;
    }
    if (closeAfter) {
        closeGracefully();
        return;
    }
    m_phase = Phase::Idle;
    m_idleSince = now();
    // The connection counts as idle, and so can be taken over, only once its answer has left and
    // no pipelined bytes wait.
    setIdle(m_socket->bytesToWrite() == 0 && m_pendingOffset >= m_pending.size());
}

void HttpConnectionHandler::closeGracefully()
{
    if (!m_socket)
        return;
    m_phase = Phase::Closing;
    setIdle(false);
    // An answer still on its way keeps its write deadline; otherwise the close gets closeGrace
    // from now.
    m_closeDeadline =
        m_socket->bytesToWrite() > 0 && m_writeDeadline >= 0 ? m_writeDeadline : now() + closeGrace;
    m_socket->disconnectFromHost(); // after the pending answer has left
    // The disconnect may already have run onDisconnected and cleared m_socket, or left the socket
    // unconnected. In either case no timer is needed.
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
    else
        armTimer();
}

void HttpConnectionHandler::onBytesWritten()
{
    if (!m_socket)
        return;
    // Once everything is written the write deadline is off, and an idle connection's read timeout
    // restarts from now.
    if (m_socket->bytesToWrite() == 0) {
        m_writeDeadline = -1;
        if (m_phase == Phase::Idle) {
            m_idleSince = now();
            setIdle(m_pendingOffset >= m_pending.size());
        }
    }
    // Resumes reading after processInput stopped at outputHighWater.
    if (m_phase != Phase::Closing)
        processInput();
}

void HttpConnectionHandler::onDisconnected()
{
    if (!m_socket)
        return;
    releaseSocket();
    if (m_timer)
        m_timer->stop();
    m_request.reset();
    m_pending.clear();
    m_pendingOffset = 0;
    // With no socket, setIdle reports false until the next connection is adopted.
    m_phase = Phase::Idle;
    // A new connection the pool already gave this handler is on its way: stay busy for it.
    if (!m_takeOverPending.load())
        m_busy.store(false);
}

qint64 HttpConnectionHandler::bodyDeadline() const
{
    // A known length fixes the deadline when the body starts; a chunked body earns its time with
    // the bytes it has delivered, so it must keep at least the minimum rate.
    const qint64 expected = m_request ? m_request->expectedBodySize() : 0;
    const qint64 size = expected >= 0 ? expected : (m_request ? m_request->receivedBodySize() : 0);
    // A negative expected size means unknown, so the bytes received so far count. With bodyTimeout
    // 10000, bodyMinRate 1000 and a Content-Length of 30000, the deadline is m_bodyStart + 40000.
    return m_bodyStart + m_config.bodyTimeout + size * 1000 / m_config.bodyMinRate;
}

void HttpConnectionHandler::checkDeadlines()
{
    if (!m_socket)
        return;
    const qint64 t = now();
    // A client that stops reading its answer is dropped at once, without the close grace, whatever
    // the phase.
    if (m_socket->bytesToWrite() > 0 && m_writeDeadline >= 0 && t >= m_writeDeadline) {
        qDebug("HttpConnectionHandler: client does not read its answer, dropped");
        onDisconnected();
        return;
    }
    switch (m_phase) {
    case Phase::Closing:
        if (t >= m_closeDeadline) {
            onDisconnected();
            return;
        }
        break;
    case Phase::Idle:
        // An idle connection times out only after its answer has left; while bytes are waiting,
        // the write deadline rules instead.
        if (m_socket->bytesToWrite() == 0 && t >= m_idleSince + m_config.readTimeout) {
            qDebug("HttpConnectionHandler: read timeout occurred");
            closeGracefully();
            return;
        }
        break;
    case Phase::Head:
        if (t >= m_headStart + m_config.readTimeout) {
            qDebug("HttpConnectionHandler: request head not complete in time, dropped");
            m_request.reset();
            closeGracefully();
            return;
        }
        break;
    case Phase::Body:
        if (t >= bodyDeadline()) {
            qDebug("HttpConnectionHandler: request body not complete in time, dropped");
            m_request.reset();
            closeGracefully();
            return;
        }
        break;
    }
    armTimer();
}

void HttpConnectionHandler::armTimer()
{
    if (!m_socket || !m_timer)
        return;
    // Keeps the earliest deadline that applies; -1 means none, and then the timer stops.
    qint64 deadline = -1;
    auto consider = [&deadline](qint64 d) {
        if (d >= 0 && (deadline < 0 || d < deadline))
            deadline = d;
    };
    if (m_socket->bytesToWrite() > 0)
        consider(m_writeDeadline);
    switch (m_phase) {
    case Phase::Closing: consider(m_closeDeadline); break;
    case Phase::Idle:
        if (m_socket->bytesToWrite() == 0)
            consider(m_idleSince + m_config.readTimeout);
        break;
    case Phase::Head: consider(m_headStart + m_config.readTimeout); break;
    case Phase::Body: consider(bodyDeadline()); break;
    }
    if (deadline < 0) {
        m_timer->stop();
        return;
    }
    // The delay is clamped to a day so the int conversion cannot overflow. A deadline already
    // passed gives 0, so the timer fires at once.
    m_timer->start(int(qBound<qint64>(0, deadline - now(), 24 * 3600 * 1000)));
}
