#pragma once

// A server on an ephemeral loopback port, run in a thread of its own so that the test thread can
// drive it with blocking clients, and a raw client that reads one answer at a time.

#include "api/http/httpaccesspolicy.h"
#include "api/http/httplistener.h"
#include "api/http/httprequest.h"
#include "api/http/httprequesthandler.h"
#include "api/http/httpresponse.h"
#include "api/http/httpstaticfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>

#include <functional>
#include <mutex>
#include <stdexcept>

// Echoes what it understood of a request; a few paths produce large, chunked or failing answers
// and /static/ serves files through HttpStaticFiles.
class EchoHandler : public HttpRequestHandler
{
public:
    explicit EchoHandler(const QString& webFolder) : m_files(webFolder) {}

    void service(HttpRequest& request, HttpResponse& response) override
    {
        const QByteArray path = request.getPath();
        if (path == "/big") {
            response.write(QByteArray(request.getParameter("size").toInt(), 'x'), true);
        } else if (path == "/chunks") {
            response.write("one", false);
            response.write("two", false);
            response.write("three", true);
        } else if (path == "/throw") {
            throw std::runtime_error("handler failure");
        } else if (path.startsWith("/static/")) {
            const QString file = m_files.resolve(path.mid(7));
            QFile f(file);
            if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
                response.setStatus(404, "not found");
                response.write("not found", true);
                return;
            }
            response.write(f.readAll(), true);
        } else {
            QByteArray text = request.getMethod() + ' ' + path + '\n';
            const auto& params = request.getParameterMap();
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                text += it.key() + '=' + it.value() + '\n';
            const auto& files = request.getUploadedFiles();
            for (auto it = files.constBegin(); it != files.constEnd(); ++it)
                text += "file " + it.key() + '=' + it.value()->readAll() + '\n';
            text += "body=" + request.getBody();
            response.setHeader("Content-Type", "text/plain");
            response.write(text, true);
        }
    }

private:
    HttpStaticFiles m_files;
};

// Our HTTP stack in a thread of its own. Calls into that thread hand over through a std::mutex
// and a connection made before the thread started: Qt's blocking queued calls synchronise
// through Qt's own locks, which ThreadSanitizer does not see, and a functor posted to another
// thread would look like a race to it.
class TestServer
{
public:
    TestServer(const HttpServerConfig& config, const QString& webFolder = QString()) : m_handler(webFolder)
    {
        m_dummy.moveToThread(&m_thread);
        QObject::connect(
            &m_trigger, &QObject::objectNameChanged, &m_dummy,
            [this] {
                std::lock_guard<std::mutex> lock(m_jobMutex);
                const std::function<void()> job = std::move(m_job);
                m_job = nullptr;
                if (job)
                    job();
            },
            Qt::BlockingQueuedConnection);
        m_thread.start();
        run([this, config] { m_listener = new HttpListener(config, &m_handler); });
        m_port = m_listener->serverPort();
    }
    ~TestServer()
    {
        run([this] { delete m_listener; });
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    HttpListener* listener() const { return m_listener; }
    void setPolicy(const HttpAccessPolicy& policy)
    {
        run([this, policy] { m_listener->setAccessPolicy(policy); });
    }
    // Runs f in the server's thread and returns when it has run.
    void run(std::function<void()> f)
    {
        {
            std::lock_guard<std::mutex> lock(m_jobMutex);
            m_job = std::move(f);
        }
        m_trigger.setObjectName(QString::number(++m_runs)); // a new name: the signal fires
        std::lock_guard<std::mutex> lock(m_jobMutex);       // pairs with the job's end
    }

private:
    EchoHandler m_handler;
    QThread m_thread;
    QObject m_dummy;
    QObject m_trigger;
    std::mutex m_jobMutex;
    std::function<void()> m_job;
    int m_runs = 0;
    HttpListener* m_listener = nullptr;
    quint16 m_port = 0;
};

struct Answer
{
    int status = 0;                       // 0: nothing complete arrived
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray raw;
};

// A client that writes raw bytes and reads one answer at a time: up to its Content-Length, its
// last chunk, or the end of the connection.
class RawClient
{
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
    }
    Answer read(int timeoutMs = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        Answer answer;
        for (;;) {
            m_buffer += socket.readAll();
            const int end = complete(answer);
            if (end >= 0) {
                answer.raw = m_buffer.left(end);
                m_buffer.remove(0, end);
                return answer;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || socket.state() == QAbstractSocket::UnconnectedState) {
                answer.status = 0;
                answer.raw = m_buffer;
                return answer;
            }
            socket.waitForReadyRead(int(left));
        }
    }
    // True when the server closes the connection within timeoutMs (what arrives is dropped).
    bool closedWithin(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < timeoutMs) {
            socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
            m_buffer += socket.readAll();
        }
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    QTcpSocket socket;

private:
    int complete(Answer& answer)
    {
        const int headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return -1;
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        answer.headers.clear();
        answer.status = lines.value(0).split(' ').value(1).toInt();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            answer.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                  lines[i].mid(colon + 1).trimmed());
        }
        const int bodyStart = headEnd + 4;
        if (answer.headers.contains("content-length")) {
            const int length = answer.headers.value("content-length").toInt();
            if (m_buffer.size() - bodyStart < length)
                return -1;
            answer.body = m_buffer.mid(bodyStart, length);
            return bodyStart + length;
        }
        if (answer.headers.value("transfer-encoding") == "chunked") {
            QByteArray body;
            int at = bodyStart;
            for (;;) {
                const int lineEnd = m_buffer.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return -1;
                bool ok = false;
                const int size = m_buffer.mid(at, lineEnd - at).toInt(&ok, 16);
                if (!ok || m_buffer.size() < lineEnd + 2 + size + 2)
                    return -1;
                if (size == 0) {
                    answer.body = body;
                    return lineEnd + 4;
                }
                body += m_buffer.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
        }
        if (socket.state() != QAbstractSocket::UnconnectedState)
            return -1;
        answer.body = m_buffer.mid(bodyStart);
        return m_buffer.size();
    }

    QByteArray m_buffer;
};
