#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Starts one of the found devices, chosen by serial number or index, with an optional channel count. The
// start is posted to the engine's thread: the answer says the request was accepted, the engine reports how
// the start went.
class StartDevice : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    StartDevice(TalvimarkModelAccess* model, QObject* parent = nullptr,
                HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
};
