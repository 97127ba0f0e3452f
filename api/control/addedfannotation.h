#pragma once

#include "controlnodecommand.h"

// Adds an annotation to the running record's EDF file: "text" (required), "pos" and "duration"
// in milliseconds of record time (optional, -1 when absent: now, no duration). Answers the
// onset the file took under "pos".
class AddEDFAnnotation : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Data samples")
public:
    explicit AddEDFAnnotation(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
};
