#pragma once

#include "controlcommand.h"

// The current user's records in the records folder: every ".edf" file whose ".log" names the
// user's GUID, with "path" (the record's name), "GUID", "Device", "Date", "Timestamp" and "User"
// from the log (the user's name when the log has none).
class GetUserRecords : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit GetUserRecords(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    // The first value of each key of a record log ("time<TAB>key<TAB>value" lines); at most
    // maxBytes are read, as the keys sought come first.
    static QMap<QString, QString> readLog(const QString& path, qint64 maxBytes = 256 * 1024);
};
