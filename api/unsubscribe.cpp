/*
 * Handles the unsubscribe command. The request is read through the reader that Subscribe shares,
 * with the topic optional. The push hub then drops the matching subscriptions of the calling
 * WebSocket client, and the command returns how many were dropped.
 */
#include "unsubscribe.h"

#include "htwspushhub.h"
#include "htwsserver.h"
#include "subscribe.h"

Unsubscribe::Unsubscribe(HTWSPushHub* hub, EngineNodeAccess* nodes, QObject* parent,
                         HTWSCommandCategory* category)
    : DataServerCommand(parent, category, nodes), m_hub(hub)
{
}

bool Unsubscribe::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    QString topic;
    int node = 0;
    // Passing false lets the request leave out the topic. When reading fails, readRequest has
    // already written "error" into result, so nothing more is added here.
    if (!Subscribe::readRequest(m_hub, nodes(), false, result, args, topic, node))
        return false;
    // The client is the server's current WebSocket connection, so only subscriptions of the
    // connection that sent the command are touched.
    result[QStringLiteral("removed")] = m_hub->unsubscribe(HTWSServer::currentWebSocketClient(), topic, node);
    return true;
}

QString Unsubscribe::getDescription() const
{
    return tr(
        "WebSocket only. Stops the pushes of one topic of one node to this connection, or all "
        "of its pushes when no topic is given, e.g. {\"command\":\"unsubscribe\",\"topic\":\"filtered\"}. "
        "Pushes already on their way may still arrive.");
}

QMap<QString, QString> Unsubscribe::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("topic"), tr("[Optional] The topic to stop; all topics when absent")},
                       {QStringLiteral("node"), tr("[Optional] Engine index, 0 by default")}});
}

QMap<QString, QString> Unsubscribe::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("removed"), tr("number of subscriptions stopped")}});
}
