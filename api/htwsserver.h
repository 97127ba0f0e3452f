#pragma once

#include "argumentinfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QString>

#include <memory>

class APIActionHandler;
class Help;
class HTWSCommand;
class HTWSCommandCategory;
class HTWSPushHub;
class HttpAccessPolicy;
class NHttpServer;
class QTimer;
class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

// Offers every registered command over WebSocket and HTTP. Both channels end in
// processMessage() and answer with one JSON object carrying "result", "time" and, when a command
// was found, "command".
//
// WebSocket text messages are queued and executed on the server's thread every 30 ms, strictly in
// arrival order; HTTP requests run the command directly on their connection thread.
//
// Both servers listen on loopback unless the access policy is in network mode. A WebSocket
// handshake from a browser page of another site (a foreign Origin) is refused, messages are
// limited to maxMessageSize, and a client that does not read its answers (more than
// maxSendBacklog bytes waiting) or floods the queue is disconnected.
class HTWSServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxMessageSize = 1024 * 1024;
    static constexpr qint64 maxSendBacklog = 8 * 1024 * 1024;
    // Queued but not yet executed messages of one client.
    static constexpr int maxQueuedPerClient = 1000;
    static constexpr int handshakeTimeoutMs = 10000;

    HTWSServer(int portHTTP, int portWebSocket, const QString& folder, const QString& serverName,
               QObject* parent = nullptr);
    ~HTWSServer() override;

    bool start();
    void stop();
    int portHTTP() const;
    int portWebSocket() const;
    QString processManualMessage(const QString& message);

    void updateCommandReference();
    void setReferenceTemplatePath(const QString& path) { m_referenceTemplatePath = path; }
    QString referenceTemplatePath() const { return m_referenceTemplatePath; }

    void addCategory(HTWSCommandCategory* category) { m_categories.append(category); }
    void addCommand(HTWSCommand* command) { m_commands.append(command); }
    const QList<HTWSCommandCategory*>& categories() const { return m_categories; }
    const QList<HTWSCommand*>& commands() const { return m_commands; }
    Help* help() const { return m_help; }
    NHttpServer* httpServer() const { return m_httpServer; }
    HTWSPushHub* pushHub() const { return m_pushHub; }
    QString webFolder() const { return m_folder; }
    int clientCount() const { return m_clients.size(); }

    // Applies to both channels, for new connections; switching network mode on or off rebinds both
    // servers to every interface or back to loopback (same ports).
    void setAccessPolicy(const HttpAccessPolicy& policy);

    // The WebSocket client whose message runs on the calling thread right now, or null (HTTP,
    // processManualMessage). Commands that answer one client later (subscriptions) ask here.
    static QWebSocket* currentWebSocketClient();

    QJsonObject processAnyMessage(const QString& message, QByteArray body);
    bool processMessage(Referrer referrer, QString& action, QJsonObject& result, QByteArray body,
                        QMap<QString, QString>& args);

    // Sends text to a client unless its unread backlog is too large, in which case the client is
    // disconnected. Returns whether the text was sent.
    bool sendToClient(QWebSocket* client, const QString& text);

signals:
    void clientRefused(const QString& reason);

private slots:
    void onNewConnection();
    void onOriginAuthentication(QWebSocketCorsAuthenticator* authenticator);
    void onSslErrors();
    void processTextMessage(const QString& message);
    void processBinaryMessage(const QByteArray& message);
    void socketDisconnected();
    void processQueue();
    void onHttpAction(QString action, QMap<QString, QString>& args, QByteArray& body, QJsonObject& result,
                      bool& handled);

private:
    struct QueuedMessage
    {
        QWebSocket* socket;
        int sequence;
        QString text;
    };
    void refuse(QWebSocket* socket, const QString& reason);
    void dropClient(QWebSocket* client, const char* why);

    QString m_referenceTemplatePath;
    QList<HTWSCommandCategory*> m_categories;
    QList<HTWSCommand*> m_commands;
    QWebSocketServer* m_webSocketServer;
    QSet<QWebSocket*> m_clients;
    QList<QueuedMessage> m_queue;
    QHash<QWebSocket*, int> m_queuedPerClient;
    QTimer* m_queueTimer = nullptr;
    NHttpServer* m_httpServer;
    int m_messageCounter = 0;
    mutable QReadWriteLock m_tableLock; // HTTP threads read the table while start-up may rebuild it
    QMap<QString, HTWSCommand*> m_commandTable;
    Help* m_help;
    int m_portWebSocket = 1336;
    int m_portHTTP = 2336;
    QString m_folder;
    APIActionHandler* m_apiHandler = nullptr;
    HTWSPushHub* m_pushHub;
    std::shared_ptr<const HttpAccessPolicy> m_policy;
};
