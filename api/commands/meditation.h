#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// The current meditation score in percent (-1 while the index has no value).
class Meditation : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    Meditation(TalvimarkModelAccess* model, QObject* parent = nullptr,
               HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
