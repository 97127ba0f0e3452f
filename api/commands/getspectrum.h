#pragma once

#include "spectrumgrabcommand.h"

class TalvimarkModelAccess;

// The spectrum frames collected in grab mode, kept by the engine.
class GetSpectrum : public SpectrumGrabCommand
{
    Q_OBJECT
public:
    GetSpectrum(TalvimarkModelAccess* model, QObject* parent = nullptr,
                HTWSCommandCategory* category = nullptr);

    QJsonValue readSpectrum(DeredoCore* core) override;
    QMap<QString, QString> spectrumReturnsDescriptions() const override;
    QString getDescription() const override;
};
