#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Starts collecting samples, spectra, rhythms and index histories for the grab commands. Posted to the
// engine's thread, so the first grab may come before it takes effect.
class EnableDataGrabMode : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    EnableDataGrabMode(TalvimarkModelAccess* model, QObject* parent = nullptr,
                       HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
};
