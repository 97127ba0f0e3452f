#pragma once

#include "spectrumgrabcommand.h"

class TalvimarkModelAccess;

// Takes the spectrum frames collected in grab mode since the last grab.
class GrabSpectrum : public SpectrumGrabCommand
{
    Q_OBJECT
public:
    GrabSpectrum(TalvimarkModelAccess* model, QObject* parent = nullptr,
                 HTWSCommandCategory* category = nullptr);

    QJsonValue readSpectrum(DeredoCore* core) override;
    QMap<QString, QString> spectrumReturnsDescriptions() const override;
    QString getDescription() const override;
};
