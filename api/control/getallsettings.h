#pragma once

#include "controlcommand.h"

// Every visible setting with its metadata, for the application and the virtual devices.
class GetAllSettings : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit GetAllSettings(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
