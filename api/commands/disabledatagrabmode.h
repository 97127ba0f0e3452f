#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Stops collecting for the grab commands, at once (the engine switches under its lock).
class DisableDataGrabMode : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    DisableDataGrabMode(TalvimarkModelAccess* model, QObject* parent = nullptr,
                        HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
};
