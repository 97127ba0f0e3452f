#pragma once

#include "controlcommand.h"

// The records in the records folder, by "action":
//  - "files" (default): one entry per record, {"path": record name, "files": [extensions]};
//  - "get", "delete" (also "remove"), "set": on the files "path" + "." + extension for each of
//    "extensions" (separated by ";") or "extension"; "set" writes "data" (text) or "data64".
// "path" is a record's name inside the records folder, never a path of its own, and extensions
// are the record file types (RecordFileTypes): a name with separators or "..", or a file whose
// links lead outside the folder, is refused with an error.
class Records : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit Records(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

private:
    bool listRecords(QJsonObject& result) const;
    bool actOnFiles(const QString& action, QJsonObject& result, const QMap<QString, QString>& args) const;
};
