#pragma once

#include "controlnodecommand.h"

// Starts or stops the node's mental-state recognition (training first, when starting). Queued to
// the recognition controller's thread; the answer leaves at once and the controller reports its
// progress and refusals through MentalStateStatus. False without an error when the node has no
// recognition.
class BaseMentalStateRecognition : public ControlNodeCommand
{
    Q_OBJECT
public:
    BaseMentalStateRecognition(TalvimarkModelAccess* model, bool start, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;

private:
    bool m_start;
};
