#pragma once

#include "infra/equipment/machinebenchmark.h"

// The start-up's verdict on the equipment: which parts fall below the recommended benchmark
// indices, and, when the tables know neither part well enough to judge, whether the machine's own
// measurement says it cannot carry the configured number of devices.
struct EquipmentCheck
{
    bool processorInsufficient = false;
    bool graphicsInsufficient = false;
    bool measurementInsufficient = false;

    bool anyInsufficient() const
    {
        return processorInsufficient || graphicsInsufficient || measurementInsufficient;
    }

    // Indices of 0 or below mean "not in the table" and warn about nothing by themselves.
    static EquipmentCheck assess(int processorIndex, int graphicsIndex,
                                 const MachineBenchmark::Result& measured, int devices);
};
