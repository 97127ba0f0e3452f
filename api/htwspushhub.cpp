/*
 * Keeps WebSocket subscriptions per key of lower-cased topic and node. Two maps are kept in step:
 * subscribers per key and keys per client. demandChanged fires when a key gains its first
 * subscriber or loses its last. publish() accepts calls from any thread. Calls from a foreign
 * thread are queued under m_pendingMutex and delivered on the hub's own thread. deliver() tags the
 * payload and sends it as compact JSON, dropping clients whose unsent backlog would grow too
 * large.
 */
#include "htwspushhub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QWebSocket>

HTWSPushHub::HTWSPushHub(QObject* parent) : QObject(parent) {}

void HTWSPushHub::registerTopic(const QString& name, const QString& description)
{
    // Registering a name again replaces its description.
    m_topics.insert(name.toLower(), description);
}

QMap<QString, QString> HTWSPushHub::topics() const
{
    return m_topics;
}

bool HTWSPushHub::hasTopic(const QString& name) const
{
    return m_topics.contains(name.toLower());
}

QString HTWSPushHub::subscribe(QWebSocket* client, const QString& topicName, int node)
{
    const QString topic = topicName.toLower();
    // An unknown topic returns an error text listing the known topics. An empty string means the
    // subscription succeeded.
    if (!m_topics.contains(topic)) {
        return QStringLiteral("Unknown topic '") + topicName + QStringLiteral("'. Known topics: ") +
               QStringList(m_topics.keys()).join(QStringLiteral(", "));
    }
    const Key key(topic, node);
    QSet<QWebSocket*>& subscribers = m_subscribers[key];
    // Subscribing the same client twice adds nothing to the sets and emits nothing.
    const bool first = subscribers.isEmpty();
    subscribers.insert(client);
    m_byClient[client].insert(key);
    if (first)
        emit demandChanged(topic, node, true);
    return QString();
}

void HTWSPushHub::removeKey(QWebSocket* client, const Key& key)
{
    auto it = m_subscribers.find(key);
    // If the client was not subscribed to this key, nothing changes and no signal is emitted.
    if (it == m_subscribers.end() || !it->remove(client))
        return;
    if (it->isEmpty()) {
        m_subscribers.erase(it);
        emit demandChanged(key.first, key.second, false);
    }
}

int HTWSPushHub::unsubscribe(QWebSocket* client, const QString& topicName, int node)
{
    auto clientIt = m_byClient.find(client);
    if (clientIt == m_byClient.end())
        return 0;
    // The set is copied because the loop removes keys from the original.
    const QSet<Key> keys = *clientIt;
    int removed = 0;
    for (const Key& key : keys) {
        // An empty topicName matches every key of the client, whatever the node is. removeClient()
        // relies on this.
        if (!topicName.isEmpty() && key != Key(topicName.toLower(), node))
            continue;
        removeKey(client, key);
        clientIt->remove(key);
        ++removed;
    }
    if (clientIt->isEmpty())
        m_byClient.erase(clientIt);
    return removed;
}

void HTWSPushHub::removeClient(QWebSocket* client)
{
    unsubscribe(client, QString(), 0);
}

int HTWSPushHub::subscriberCount(const QString& topic, int node) const
{
    return m_subscribers.value(Key(topic.toLower(), node)).size();
}

void HTWSPushHub::publish(const QString& topic, int node, qint64 firstSampleIndex, qint64 timeMs,
                          const QJsonObject& payload)
{
    // On the hub's own thread the push is delivered at once, without queuing.
    if (QThread::currentThread() == thread()) {
        deliver(topic, node, firstSampleIndex, timeMs, payload);
        return;
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.push_back({topic, node, firstSampleIndex, timeMs, payload});
        // Only the first push after a drain posts a wake-up, so a burst of pushes costs one queued
        // call. Invoking by name requires deliverPending to be known to the meta-object system.
        post = !m_wakePosted;
        m_wakePosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
}

void HTWSPushHub::deliverPending()
{
    std::vector<PendingPush> pending;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        // The swap takes the whole queue and clears the flag under the lock. Pushes that arrive
        // during delivery therefore post a fresh wake-up, and delivery itself runs outside the
        // lock.
        pending.swap(m_pending);
        m_wakePosted = false;
    }
    for (const PendingPush& push : pending)
        deliver(push.topic, push.node, push.firstSampleIndex, push.timeMs, push.payload);
}

void HTWSPushHub::deliver(const QString& topicName, int node, qint64 firstSampleIndex, qint64 timeMs,
                          const QJsonObject& payload)
{
    const QString topic = topicName.toLower();
    const auto it = m_subscribers.constFind(Key(topic, node));
    if (it == m_subscribers.constEnd())
        return;
    QJsonObject message = payload;
    message[QStringLiteral("push")] = topic;
    message[QStringLiteral("node")] = node;
    message[QStringLiteral("index")] = firstSampleIndex;
    message[QStringLiteral("t")] = timeMs;
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const QSet<QWebSocket*> subscribers = *it; // drop() below changes the set
    for (QWebSocket* client : subscribers) {
        // If the bytes still waiting plus this message exceed m_backlogLimit, the client loses all
        // its subscriptions instead of receiving this message.
        if (client->bytesToWrite() + text.size() > m_backlogLimit)
            drop(client);
        else
            client->sendTextMessage(text);
    }
}

void HTWSPushHub::drop(QWebSocket* client)
{
    QJsonArray lost;
    // The subscriptions are collected before removeClient() erases them, so the notice can list
    // what was lost.
    for (const Key& key : m_byClient.value(client))
        lost.append(QJsonObject{{QStringLiteral("topic"), key.first}, {QStringLiteral("node"), key.second}});
    removeClient(client);
    const QJsonObject message{
        {QStringLiteral("push"), QStringLiteral("dropped")},
        {QStringLiteral("error"),
         QStringLiteral("The client did not read its pushes fast enough; its subscriptions were dropped")},
        {QStringLiteral("subscriptions"), lost}};
    client->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    // This is emitted after the notice has been handed to the socket.
    emit subscriberDropped(client);
}
