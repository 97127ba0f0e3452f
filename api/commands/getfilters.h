/*
 * Declares the filter query command on the node command base, which hands processNodeCommand an
 * engine; it also overrides the two description methods.
 */
#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// The engine's four filter values in Hz.
class GetFilters : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    GetFilters(TalvimarkModelAccess* model, QObject* parent = nullptr,
               HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
