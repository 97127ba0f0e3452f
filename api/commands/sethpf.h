#pragma once

#include "basesetfiltercommand.h"

class TalvimarkModelAccess;

// Sets the engine's HPF from "value" in Hz (0 turns it off) and stores it in the settings.
class SetHPF : public BaseSetFilterCommand
{
    Q_OBJECT
public:
    SetHPF(TalvimarkModelAccess* model, QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    void applyFilterValue(float lpf, float hpf, float bsf, float bsf2) override;
    QString getDescription() const override;
};
