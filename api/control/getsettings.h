#pragma once

#include "controlcommand.h"

// The current value of one application setting, "key" being its exact name ("type" =
// "virtualdevices" reads the virtual-device settings instead).
class GetSettings : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit GetSettings(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
