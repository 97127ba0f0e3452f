#pragma once

#include "controlnodecommand.h"

// Continues the engine's record; queued to the engine's thread, the answer leaves at once (the engine
// reports its own refusal, e.g. when no record runs).
class ContinueRecord : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit ContinueRecord(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
};
