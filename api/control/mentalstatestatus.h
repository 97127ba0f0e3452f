#pragma once

#include "controlnodecommand.h"

// The node's mental-state recognition at a glance: its state, what is recorded, whether it can
// be trained, the last recognised state, and while training its stage and percentage.
class MentalStateStatus : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Mental states")
public:
    explicit MentalStateStatus(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
