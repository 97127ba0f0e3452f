#pragma once

#include "controlnodecommand.h"

// Records (10 s of the live signal) or erases the training file of one mental state, "index"
// from 1 to the number of states. Queued to the recognition controller; recording stops a
// running recognition first.
class BaseMentalStateRecord : public ControlNodeCommand
{
    Q_OBJECT
public:
    BaseMentalStateRecord(TalvimarkModelAccess* model, bool record, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QMap<QString, QString> getArgumentDescriptions() const override;

    // The "index" argument when it lies in 1..maxStates; else 0 with the error in result.
    static int stateIndex(const QMap<QString, QString>& args, int maxStates, QJsonObject& result);

private:
    bool m_record;
};
