#pragma once

#include "api/basederedocorenodecommand.h"
#include "dsp/analysis/rhythmnormsample.h"

class TalvimarkModelAccess;

// A command that takes (and so clears) the history of a mental-state index collected in data
// grab mode, as {"t": time in ms, "v": score in percent} under "history".
class BaseMentalHistory : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    BaseMentalHistory(TalvimarkModelAccess* model, QObject* parent = nullptr,
                      HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    virtual QVector<RhythmNormSample> readHistory(DeredoCore* core) = 0;
};
