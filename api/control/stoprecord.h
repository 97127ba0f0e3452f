#pragma once

#include "controlnodecommand.h"

// Stops the engine's record and answers with every file it wrote, in Base64, under "files"
// ({"type": suffix, "data": Base64}), and the record's name under "baseName".
class StopRecord : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit StopRecord(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
