#pragma once

#include "controlnodecommand.h"

// Writes a file beside the engine's current (or last) record, named after it with the given
// "extension": the request body (HTTP POST), or the argument "body" (text, or Base64 with
// "format" = "base64"). Extensions are an allow-list of added kinds (RecordFileTypes): no path,
// and never one of the record's own files.
class AddFileToRecord : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit AddFileToRecord(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    bool processNodeCommandWithBody(DeredoCore* core, Referrer referrer, QJsonObject& result,
                                    QMap<QString, QString>& args, QByteArray& body) override;

private:
    bool addFile(DeredoCore* core, QJsonObject& result, const QMap<QString, QString>& args,
                 const QByteArray* body);
};
