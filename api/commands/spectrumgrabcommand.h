#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// A command that answers with spectra under "spectrum" and the analyser's settings beside them
// (frequency step, window, window step, Hanning percent, device rate).
class SpectrumGrabCommand : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    SpectrumGrabCommand(bool checkGrabMode, TalvimarkModelAccess* model, QObject* parent = nullptr,
                        HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    virtual QJsonValue readSpectrum(DeredoCore* core) = 0;
    // The description of "spectrum" for this command.
    virtual QMap<QString, QString> spectrumReturnsDescriptions() const = 0;

protected:
    bool checkGrabModeFlag;
};
