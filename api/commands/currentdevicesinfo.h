/*
 * Declares the command listing every engine's description, each tagged with its node; it keeps the
 * model itself to enumerate engines instead of using the single-node base.
 */
#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// CurrentDeviceInfo for every engine, each with its node index.
class CurrentDevicesInfo : public DataServerCommand
{
    Q_OBJECT
public:
    CurrentDevicesInfo(TalvimarkModelAccess* model, QObject* parent = nullptr,
                       HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

private:
    TalvimarkModelAccess* m_model;
};
