#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Renames the montage channels of the running device from "channelnames", one name per channel separated
// by ",". Refused while recording, since the record's channels would change under it.
class SetMontage : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    SetMontage(TalvimarkModelAccess* model, QObject* parent = nullptr,
               HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QMap<QString, QString> getArgumentDescriptions() const override;
};
