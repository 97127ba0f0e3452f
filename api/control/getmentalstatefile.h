#pragma once

#include "controlnodecommand.h"

// The training file of one mental state: over HTTP a download of the EDF file itself (the HTTP
// layer sends "asfile" decoded, as an attachment named "<index>.edf"); over WebSocket, or with a
// non-empty "base64" argument, the content in Base64 under "file".
class GetMentalStateFile : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Mental states")
public:
    explicit GetMentalStateFile(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;
};
