#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Describes the engine's running device: channels, rate, signal quality, filters and record. Its result is
// whether a device runs (false without an error otherwise).
class CurrentDeviceInfo : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    CurrentDeviceInfo(TalvimarkModelAccess* model, QObject* parent = nullptr,
                      HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    // Writes the keys of this command's answer for core into result.
    static void describe(const DeredoCore* core, QJsonObject& result);
};
