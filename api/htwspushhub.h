#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <mutex>
#include <vector>

class QWebSocket;

// Pushes engine output to the WebSocket clients that subscribed to it, per topic and engine node.
//
// A source calls publish() from any thread as soon as it has a block; the message is serialised
// once and leaves on every subscriber's socket at once, not on the command queue's tick. Each
// push names the topic, the node, the running index of its first sample and its time, so a
// client can tell which samples it holds and whether any were lost.
//
// A subscriber whose socket has more than pushBacklogLimit bytes waiting loses all its
// subscriptions with one final "dropped" message instead of slowing the engine or growing the
// server's memory. Subscriptions are kept in the hub's own thread (the server's); only publish()
// may be called from elsewhere.
class HTWSPushHub : public QObject
{
    Q_OBJECT
public:
    explicit HTWSPushHub(QObject* parent = nullptr);

    // The topics clients may subscribe to, name -> description (for the reference).
    void registerTopic(const QString& name, const QString& description);
    QMap<QString, QString> topics() const;
    bool hasTopic(const QString& name) const;

    // Empty on success, else the error text for the client.
    QString subscribe(QWebSocket* client, const QString& topic, int node);
    // An empty topic removes all of the client's subscriptions; returns how many went.
    int unsubscribe(QWebSocket* client, const QString& topic, int node);
    void removeClient(QWebSocket* client);
    int subscriberCount(const QString& topic, int node) const;

    // Thread-safe. payload's keys are added beside "push", "node", "index" and "t".
    void publish(const QString& topic, int node, qint64 firstSampleIndex, qint64 timeMs,
                 const QJsonObject& payload);

    void setPushBacklogLimit(qint64 bytes) { m_backlogLimit = bytes; }
    qint64 pushBacklogLimit() const { return m_backlogLimit; }

signals:
    // The first subscriber of (topic, node) arrived or the last one left: a source may start or
    // stop producing.
    void demandChanged(const QString& topic, int node, bool wanted);
    void subscriberDropped(QWebSocket* client);

private:
    using Key = QPair<QString, int>;
    struct PendingPush
    {
        QString topic;
        int node;
        qint64 firstSampleIndex;
        qint64 timeMs;
        QJsonObject payload;
    };
    // Invoked by name: the queued call is then made entirely inside Qt, with no functor of ours
    // crossing threads outside the lock above.
    Q_INVOKABLE void deliverPending();
    void deliver(const QString& topic, int node, qint64 firstSampleIndex, qint64 timeMs,
                 const QJsonObject& payload);
    void drop(QWebSocket* client);
    void removeKey(QWebSocket* client, const Key& key);

    QMap<QString, QString> m_topics;
    QHash<Key, QSet<QWebSocket*>> m_subscribers;
    QHash<QWebSocket*, QSet<Key>> m_byClient;
    qint64 m_backlogLimit = 4 * 1024 * 1024;

    // Pushes published from other threads wait here for the hub's thread; one wake-up is posted
    // for any number of them.
    std::mutex m_pendingMutex;
    std::vector<PendingPush> m_pending;
    bool m_wakePosted = false;
};
