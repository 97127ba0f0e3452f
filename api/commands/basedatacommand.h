#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// A command that answers with channel-wise samples of a started device under "data".
class BaseDataCommand : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    BaseDataCommand(TalvimarkModelAccess* model, QObject* parent = nullptr,
                    HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    virtual QVector<QVector<float>> readData(DeredoCore* core) = 0;
};
