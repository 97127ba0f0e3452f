#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// Makes a device name the favourite, the device the application starts by itself.
class MakeFavorite : public DataServerCommand
{
    Q_OBJECT
public:
    MakeFavorite(TalvimarkModelAccess* model, QObject* parent = nullptr,
                 HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;

private:
    TalvimarkModelAccess* m_model;
};
