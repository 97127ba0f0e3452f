#pragma once

#include "controlnodecommand.h"

// Writes a line to the running record's log: "text" as the value, "type" (optional) as its key.
// While no record runs the engine keeps it for the next record and the answer is false.
class AddLogItem : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit AddLogItem(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
};
