#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Stops the engine's device search. The discovery agent belongs to the engine's thread, so the stop is
// posted there.
class StopSearch : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    StopSearch(TalvimarkModelAccess* model, QObject* parent = nullptr,
               HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
};
