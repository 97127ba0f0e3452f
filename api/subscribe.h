#pragma once

#include "dataservercommand.h"

class HTWSPushHub;

// Starts pushes of one topic of one engine node to the WebSocket client that asks.
class Subscribe : public DataServerCommand
{
    Q_OBJECT
public:
    Subscribe(HTWSPushHub* hub, EngineNodeAccess* nodes, QObject* parent = nullptr,
              HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    // Shared by Subscribe and Unsubscribe: the client, topic and node of a request, or false
    // with "error" set.
    static bool readRequest(HTWSPushHub* hub, EngineNodeAccess* nodes, bool topicRequired,
                            QJsonObject& result, QMap<QString, QString>& args, QString& topic, int& node);

private:
    HTWSPushHub* m_hub;
};
