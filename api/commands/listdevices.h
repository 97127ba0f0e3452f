#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Lists the devices the engine found in its last search, in the order found.
class ListDevices : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    ListDevices(TalvimarkModelAccess* model, QObject* parent = nullptr,
                HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
