#pragma once

#include "basesetfiltercommand.h"

class TalvimarkModelAccess;

// Sets the engine's BSF from "value" in Hz (0 turns it off) and stores it in the settings.
class SetBSF : public BaseSetFilterCommand
{
    Q_OBJECT
public:
    SetBSF(TalvimarkModelAccess* model, QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    void applyFilterValue(float lpf, float hpf, float bsf, float bsf2) override;
    QString getDescription() const override;
};
