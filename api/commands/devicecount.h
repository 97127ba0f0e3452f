/*
 * Declares the device-count command on the node command base, which hands it an engine, so it
 * implements only processNodeCommand and the two descriptions.
 */
#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// The number of devices the engine found.
class DeviceCount : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    DeviceCount(TalvimarkModelAccess* model, QObject* parent = nullptr,
                HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
