#pragma once

#include "controlcommand.h"

// Sets one setting from text: "key" (exact name) and "value", converted to the setting's type;
// "type" = "virtualdevices" addresses the virtual-device settings. Unknown keys and values that
// do not convert are refused, and the store saves the change at once.
class SetSettings : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit SetSettings(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
};
