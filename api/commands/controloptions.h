#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// The controls a game or page may bind to, named as the BCI command answers them: proportional ones
// (meditation, concentration, the custom algorithms offered to controls) with their colours, then discrete
// ones (the recognised mental state).
class ControlOptions : public DataServerCommand
{
    Q_OBJECT
public:
    ControlOptions(TalvimarkModelAccess* model, QObject* parent = nullptr,
                   HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

private:
    TalvimarkModelAccess* m_model;
};
