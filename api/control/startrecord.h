#pragma once

#include "controlnodecommand.h"

// Starts a record on the engine. "path" is the main EDF file (its ".edf" may be given or not; a
// relative path lies in the records folder); empty: a record named after the start time in the
// records folder. The start is queued to the engine's thread and the answer leaves before it
// runs; with "noinvoke" the answer waits until the record has started.
class StartRecord : public ControlNodeCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Recording")
public:
    explicit StartRecord(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getArgumentDescriptions() const override;

    // The record's base path (no ".edf") for the argument, relative ones inside recordsFolder.
    static QString basePath(const QString& path, const QString& recordsFolder);
};
