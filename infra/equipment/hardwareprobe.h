#pragma once

#include "infra/equipment/graphicsadapter.h"

#include <QList>
#include <QString>

// Reads what the kernel and the processor tell about this machine. The parsing steps are public
// and take text, so that they can be checked against fixtures of other machines.
class HardwareProbe
{
public:
    // The processor's own 48-byte brand string (extended identification leaves 0x80000002 to
    // 0x80000004) on x86; elsewhere, or when the processor lacks those leaves, the model line of
    // /proc/cpuinfo. Empty when neither is available.
    static QString processorBrand();
    static QString x86BrandString();
    static QString processorFromCpuInfo(const QString& cpuInfo);

    // The display adapters under the given DRM class folder (card0, card1, ...; connector entries
    // such as card0-HDMI-A-1 are skipped), named through pci.ids when it is installed.
    static QList<GraphicsAdapter> graphicsAdapters(const QString& drmRoot = QStringLiteral("/sys/class/drm"),
                                                   const QString& pciIdsPath = QString());
    // "NVIDIA" + "GP107 [GeForce GTX 1050]" -> "NVIDIA GeForce GTX 1050": the marketing name in
    // brackets is the one the benchmark tables know.
    static QString adapterDescription(quint16 vendorId, quint16 deviceId, const QString& vendorName,
                                      const QString& deviceName);
    // "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" -> "Intel(R) UHD Graphics 620";
    // "NVIDIA GeForce GTX 1050/PCIe/SSE2" -> "NVIDIA GeForce GTX 1050".
    static QString cleanRendererString(const QString& renderer);

    // Total memory in megabytes from /proc/meminfo text, -1 when absent.
    static qint64 totalMemoryMb(const QString& memInfo);
    static qint64 totalMemoryMb();
};
