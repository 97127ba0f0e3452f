/*
 * Subscribes the calling WebSocket connection to one topic of one engine node on the push hub.
 * readRequest checks, in order, that the request came over WebSocket, that a topic is given when
 * required and is known, and that the node exists. It returns the topic in lower case.
 * processCommand then asks the hub to subscribe and passes any error text from the hub through to
 * the client. readRequest is static and takes topicRequired, so a caller can accept a missing
 * topic and still get the same checks.
 */
#include "subscribe.h"

#include "basederedocorenodecommand.h"
#include "enginenodeaccess.h"
#include "htwspushhub.h"
#include "htwsserver.h"

Subscribe::Subscribe(HTWSPushHub* hub, EngineNodeAccess* nodes, QObject* parent,
                     HTWSCommandCategory* category)
    : DataServerCommand(parent, category, nodes), m_hub(hub)
{
}

// The first failed check writes "error" and returns false, and the remaining checks are skipped.
// topic and node are outputs. Example: " Filtered " is trimmed to "Filtered", checked with
// hasTopic, and returned as "filtered". With nodes null, the node check is skipped.
bool Subscribe::readRequest(HTWSPushHub* hub, EngineNodeAccess* nodes, bool topicRequired,
                            QJsonObject& result, QMap<QString, QString>& args, QString& topic, int& node)
{
    if (!HTWSServer::currentWebSocketClient()) {
        result[QStringLiteral("error")] =
            tr("Pushes need a WebSocket connection: send this command over WebSocket");
        return false;
    }
    topic = args.value(QStringLiteral("topic")).trimmed();
    if (topic.isEmpty() && topicRequired) {
        result[QStringLiteral("error")] =
            tr("Provide 'topic', one of: %1")
                .arg(QStringList(hub->topics().keys()).join(QStringLiteral(", ")));
        return false;
    }
    if (!topic.isEmpty() && !hub->hasTopic(topic)) {
        result[QStringLiteral("error")] =
            tr("Unknown topic '%1', use one of: %2")
                .arg(topic, QStringList(hub->topics().keys()).join(QStringLiteral(", ")));
        return false;
    }
    // The node comes from the shared node-command parser and is checked against the engines only
    // when nodes is given.
    node = BaseDeredoCoreNodeCommand::nodeIndex(args);
    if (nodes && !nodes->engine(node)) {
        result[QStringLiteral("error")] = QStringLiteral("This node index does not exist");
        return false;
    }
    topic = topic.toLower();
    return true;
}

bool Subscribe::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    QString topic;
    int node = 0;
    if (!readRequest(m_hub, nodes(), true, result, args, topic, node))
        return false;
    // An empty string means the subscription was made; any other text from the hub becomes the
    // error.
    const QString error = m_hub->subscribe(HTWSServer::currentWebSocketClient(), topic, node);
    if (!error.isEmpty()) {
        result[QStringLiteral("error")] = error;
        return false;
    }
    // Echoes the lower-cased topic and the node that were actually subscribed.
    result[QStringLiteral("topic")] = topic;
    result[QStringLiteral("node")] = node;
    return true;
}

QString Subscribe::getDescription() const
{
    return tr(
        "WebSocket only. Starts pushing the chosen data of one node to this connection as soon as "
        "the engine produces it (not on request), e.g. {\"command\":\"subscribe\",\"topic\":\"filtered\","
        "\"node\":\"0\"}. Each pushed message has 'push' (the topic), 'node', 'index' (running "
        "index of its first sample since the device started, so gaps show lost samples) and 't' "
        "(time, ms since the epoch) besides its data. A client that does not read its pushes "
        "fast enough gets one message {\"push\":\"dropped\"} and no more pushes.");
}

// Each topic is shown with its description, e.g. "filtered (...)", as registered on the hub when
// the reference is built.
QMap<QString, QString> Subscribe::getArgumentDescriptions() const
{
    QStringList topics;
    const QMap<QString, QString> known = m_hub->topics();
    for (auto it = known.constBegin(); it != known.constEnd(); ++it)
        topics << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    return createArgs({{QStringLiteral("topic"), tr("One of: %1").arg(topics.join(QStringLiteral(", ")))},
                       {QStringLiteral("node"), tr("[Optional] Engine index, 0 by default")}});
}

QMap<QString, QString> Subscribe::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("topic"), tr("the subscribed topic")},
                       {QStringLiteral("node"), tr("the subscribed node")}});
}
