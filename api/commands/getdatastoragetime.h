#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// How long the engines keep samples (all engines share the value; the first one answers).
class GetDataStorageTime : public DataServerCommand
{
    Q_OBJECT
public:
    GetDataStorageTime(TalvimarkModelAccess* model, QObject* parent = nullptr,
                       HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

private:
    TalvimarkModelAccess* m_model;
};
