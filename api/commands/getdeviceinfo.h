/*
 * Declares the single-device info command. Unlike the count and filter commands, it also overrides
 * getArgumentDescriptions, since it reads selection arguments. It gets its engine from the node
 * command base.
 */
#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Describes one of the found devices, chosen by serial number or index.
class GetDeviceInfo : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    GetDeviceInfo(TalvimarkModelAccess* model, QObject* parent = nullptr,
                  HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
