/*
 * Turns the two table indices and a measurement into three warnings: a part below its limit, or,
 * only when either index is unknown (0 or below), a valid measurement carrying fewer devices than
 * configured.
 */
#include "infra/equipment/equipmentcheck.h"

#include "infra/equipment/windowssysteminfo.h"

EquipmentCheck EquipmentCheck::assess(int processorIndex, int graphicsIndex,
                                      const MachineBenchmark::Result& measured, int devices)
{
    EquipmentCheck check;
    check.processorInsufficient = processorIndex > 0 && processorIndex < WindowsSystemInfo::ProcessorLimit;
    check.graphicsInsufficient = graphicsIndex > 0 && graphicsIndex < WindowsSystemInfo::GraphicsLimit;
    const bool tablesKnowMachine = processorIndex > 0 && graphicsIndex > 0;
    check.measurementInsufficient = !tablesKnowMachine && measured.valid && measured.devices < devices;
    return check;
}
