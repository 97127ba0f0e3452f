#pragma once

#include "dataservercommand.h"

class HTWSPushHub;

// Stops pushes to the asking WebSocket client: one topic of one node, or all of them.
class Unsubscribe : public DataServerCommand
{
    Q_OBJECT
public:
    Unsubscribe(HTWSPushHub* hub, EngineNodeAccess* nodes, QObject* parent = nullptr,
                HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

private:
    HTWSPushHub* m_hub;
};
