#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// Puts the first engine's filters back to the defaults (LPF 40 Hz, HPF 2 Hz, BSF 50 Hz, no second BSF) and
// stores them in the settings.
class SetFilters : public DataServerCommand
{
    Q_OBJECT
public:
    SetFilters(TalvimarkModelAccess* model, QObject* parent = nullptr,
               HTWSCommandCategory* category = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;

private:
    TalvimarkModelAccess* m_model;
};
