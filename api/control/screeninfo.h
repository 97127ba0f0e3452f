#pragma once

#include "controlcommand.h"

// The screens of the machine: geometry, device pixel ratio and physical density. Screens belong
// to the GUI thread, so they are read there; a process without a GUI application has none.
class ScreenInfo : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit ScreenInfo(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
