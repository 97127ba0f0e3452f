#pragma once

#include "httpaccesspolicy.h"
#include "httpserverconfig.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class HttpResponse;
class HttpConnectionHandlerPool;
class HttpRequest;
class HttpRequestHandler;
class QTcpSocket;
class QThread;
class QTimer;

// Serves one connection at a time in a thread of its own (created and started by the
// constructor): parses requests as their bytes arrive, admits them through the pool's access
// policy, calls the request handler and writes its answer, keeping the connection for the next
// request where HTTP allows.
//
// Every wait has an absolute deadline, so that dripping bytes does not keep a handler: an idle
// connection closes after readTimeout; a request's head must be complete readTimeout after its
// first byte; a body within bodyTimeout plus one second per bodyMinRate bytes of its size; an
// answer must leave within writeTimeout plus one second per writeMinRate bytes. No further request
// is read while an answer is still waiting to leave, which bounds a connection's memory.
class HttpConnectionHandler : public QObject
{
    Q_OBJECT
public:
    HttpConnectionHandler(const HttpServerConfig& config, HttpRequestHandler* requestHandler,
                          const HttpConnectionHandlerPool* pool);
    ~HttpConnectionHandler() override;

    // Called by the pool (any thread).
    bool isBusy() const { return m_busy.load(); }
    void setBusy() { m_busy.store(true); }
    // True while the handler holds a connection that is between requests; the pool may then give
    // the handler a new connection, which closes the idle one (claimForTakeOver marks that).
    bool isIdleConnection() const { return m_idle.load() && !m_takeOverPending.load(); }
    bool claimForTakeOver();

    // Hands a new connection to the handler (any thread; the pool's caller after
    // getConnectionHandler). The descriptor waits under a std::mutex and one call by name wakes
    // the handler's thread: Qt's event queue is locked by Qt's own mutex, which ThreadSanitizer
    // does not see, so nothing of ours may cross threads inside a posted event.
    void assignConnection(qintptr socketDescriptor, bool takeOver);
    // Stops the thread; the caller deletes the handler afterwards. Not from the handler's thread.
    // Connections assigned but not yet taken up are closed.
    void stopThread();

private:
    enum class Phase { Idle, Head, Body, Closing };

    // In the handler's thread.
    Q_INVOKABLE void acceptAssigned();
    Q_INVOKABLE void finishInThread();
    void handleConnection(qintptr socketDescriptor);
    void takeOverConnection(qintptr socketDescriptor);

    void processInput();
    void serve();
    bool startBody();
    void writeAccessRefusal(HttpResponse& response, HttpAccessPolicy::Verdict verdict);
    void refuse(int code, const QByteArray& text);
    void closeGracefully();
    void releaseSocket();
    void onBytesWritten();
    void onDisconnected();
    void checkDeadlines();
    void armTimer();
    qint64 bodyDeadline() const;
    qint64 now() const { return m_clock.elapsed(); }
    void setIdle(bool idle);

    HttpServerConfig m_config;
    HttpRequestHandler* m_requestHandler;
    const HttpConnectionHandlerPool* m_pool;
    QThread* m_thread;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<HttpRequest> m_request;
    QByteArray m_pending; // received bytes not yet given to a request
    int m_pendingOffset = 0;
    Phase m_phase = Phase::Idle;
    QElapsedTimer m_clock;
    qint64 m_idleSince = 0;
    qint64 m_headStart = 0;
    qint64 m_bodyStart = 0;
    qint64 m_writeDeadline = -1; // while an answer has bytes waiting to leave
    qint64 m_closeDeadline = -1;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_idle{false};
    std::atomic<bool> m_takeOverPending{false};

    // Connections on their way to the handler's thread, and the thread's last word before it
    // ends: stopThread() takes this mutex after QThread::wait(), which makes everything the
    // thread did visible to the destructor (wait() itself synchronises through Qt's own locks).
    std::mutex m_handOverMutex;
    std::vector<std::pair<qintptr, bool>> m_assigned;
    bool m_wakePosted = false;
};
