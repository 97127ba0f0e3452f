#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Takes the rhythm shares of every frame collected in grab mode, one array of channels per frame.
class RhythmsHistory : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    RhythmsHistory(TalvimarkModelAccess* model, QObject* parent = nullptr,
                   HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
};
