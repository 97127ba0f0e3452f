#pragma once

#include "api/htwsserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Sends one message to a server the way a WebSocket client's text arrives (JSON keys lower-cased,
// text queries with their case) and reads the answer back as JSON.
inline QJsonObject ask(HTWSServer& server, const QString& message)
{
    return QJsonDocument::fromJson(server.processManualMessage(message).toUtf8()).object();
}
