#pragma once

#include "api/basederedocorenodecommand.h"
#include "dsp/analysis/standartrhythmsample.h"
#include <QJsonArray>

class TalvimarkModelAccess;

// The rhythm shares (percent of the spectrum) of the last spectrum frame, one object per channel.
class Rhythms : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    Rhythms(TalvimarkModelAccess* model, QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    // One object per channel: "alpha", "beta", "theta", "delta", "gamma" and "t".
    static QJsonArray toJson(const QVector<StandartRhythmSample>& channels);
};
