/*
 * Declares the command that sets every engine's storage time from its "value" argument.
 */
#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// Sets how long every engine keeps samples, 1 to 3600 seconds.
class SetDataStorageTime : public DataServerCommand
{
    Q_OBJECT
public:
    SetDataStorageTime(TalvimarkModelAccess* model, QObject* parent = nullptr,
                       HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;

private:
    // The model that the command asks for the engine count and for each engine.
    TalvimarkModelAccess* m_model;
};
