#pragma once

#include "controlnodecommand.h"

// Pauses the engine's record; queued to the engine's thread, the answer leaves at once (the engine
// reports its own refusal, e.g. when no record runs).
class PauseRecord : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit PauseRecord(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
};
