#pragma once

#include "spectrumgrabcommand.h"

class TalvimarkModelAccess;

// The last spectrum of every channel; needs no grab mode.
class LastSpectrum : public SpectrumGrabCommand
{
    Q_OBJECT
public:
    LastSpectrum(TalvimarkModelAccess* model, QObject* parent = nullptr,
                 HTWSCommandCategory* category = nullptr);

    QJsonValue readSpectrum(DeredoCore* core) override;
    QMap<QString, QString> spectrumReturnsDescriptions() const override;
    QString getDescription() const override;
};
