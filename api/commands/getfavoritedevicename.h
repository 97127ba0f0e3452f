/*
 * Declares the favourite-name command on the plain command base; it keeps its own model pointer
 * because it needs no engine from the node base.
 */
#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// The favourite device name.
class GetFavoriteDeviceName : public DataServerCommand
{
    Q_OBJECT
public:
    GetFavoriteDeviceName(TalvimarkModelAccess* model, QObject* parent = nullptr,
                          HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

private:
    TalvimarkModelAccess* m_model;
};
