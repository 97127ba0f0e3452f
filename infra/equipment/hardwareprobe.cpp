/*
 * Gathers processor, graphics and memory facts from the processor's identification instruction and
 * Linux kernel files, reducing each to a string or number that the benchmark tables and console
 * can use. The processor brand comes from the CPUID brand leaves when they exist, else from the
 * first matching key in /proc/cpuinfo. Adapters are found by walking the cardN entries of the DRM
 * folder, reading their PCI vendor and device ids from sysfs and naming them through one
 * PciIdDatabase per call. File reads go through a helper that yields empty text on failure, so
 * each parser treats a missing file like an absent field.
 */
#include "infra/equipment/hardwareprobe.h"

#include "infra/equipment/pciiddatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Reads at most 1 MiB; a file that cannot be opened yields an empty string, which the callers then
// fail to parse.
QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(1 << 20));
}

// sysfs writes ids as "0x"-prefixed text, and base 0 lets toUInt accept that prefix; values above
// 0xffff are rejected rather than truncated into a different id.
bool readHexId(const QString& path, quint16* id)
{
    bool ok = false;
    const uint value = readSmallFile(path).trimmed().toUInt(&ok, 0);
    if (!ok || value > 0xffff)
        return false;
    *id = quint16(value);
    return true;
}

// Integer division rounds down: 4294967296 bytes gives 4096 and 1048575 gives 0; an absent file,
// non-numeric text or a negative count gives -1.
qint64 readBytesAsMb(const QString& path)
{
    bool ok = false;
    const qint64 bytes = readSmallFile(path).trimmed().toLongLong(&ok);
    return ok && bytes >= 0 ? bytes / (1024 * 1024) : -1;
}

} // namespace

QString HardwareProbe::x86BrandString()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 0x80000000 returns the highest extended leaf in eax; below 0x80000004 the three brand
    // leaves are not all present.
    if (!__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) || eax < 0x80000004u)
        return QString();
    // 48 bytes of brand text plus one zero byte that is never overwritten, so fromLatin1 finds an
    // end even when the processor fills all 48.
    char brand[49] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        unsigned int regs[4] = {};
        __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
        // Each leaf gives 16 bytes in eax, ebx, ecx, edx order, copied into successive thirds of
        // the buffer.
        std::memcpy(brand + 16 * leaf, regs, sizeof(regs));
    }
    // Brand strings may be padded with spaces, which trimmed() removes.
    return QString::fromLatin1(brand).trimmed();
#else
    return QString();
#endif
}

QString HardwareProbe::processorFromCpuInfo(const QString& cpuInfo)
{
    // x86 and most others say "model name"; older ARM kernels "Processor", MIPS "cpu model",
    // PowerPC "cpu", and some ARM boards only name the board under "Hardware".
    const QStringList keys{QStringLiteral("model name"), QStringLiteral("Processor"),
                           QStringLiteral("cpu model"), QStringLiteral("cpu"), QStringLiteral("Hardware")};
    const QStringList lines = cpuInfo.split(QLatin1Char('\n'));
    // The key list is the outer loop, so a "model name" line anywhere wins over an earlier
    // "Processor" line; keys compare exactly and case-sensitively after trimming, so "cpu family"
    // does not match "cpu" and x86's "processor : 0" does not match "Processor".
    for (const QString& key : keys) {
        for (const QString& line : lines) {
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0 || line.left(colon).trimmed() != key)
                continue;
            const QString value = line.mid(colon + 1).trimmed();
            // A key with an empty value does not end the search; later lines and keys are still
            // tried.
            if (!value.isEmpty())
                return value;
        }
    }
    return QString();
}

QString HardwareProbe::processorBrand()
{
    // On non-x86 builds x86BrandString() is always empty, so only /proc/cpuinfo is used there.
    const QString brand = x86BrandString();
    if (!brand.isEmpty())
        return brand;
    return processorFromCpuInfo(readSmallFile(QStringLiteral("/proc/cpuinfo")));
}

QString HardwareProbe::adapterDescription(quint16 vendorId, quint16 deviceId, const QString& vendorName,
                                          const QString& deviceName)
{
    QString vendor;
    // Three vendor ids get short names, so a longer database name such as "NVIDIA Corporation"
    // becomes "NVIDIA"; other vendors keep the database name.
    switch (vendorId) {
    case 0x10de: vendor = QStringLiteral("NVIDIA"); break;
    case 0x1002: vendor = QStringLiteral("AMD"); break;
    case 0x8086: vendor = QStringLiteral("Intel"); break;
    default: vendor = vendorName; break;
    }
    if (deviceName.isEmpty()) {
        // Without a device name the ids describe the adapter as four lowercase hex digits each:
        // vendor 0x1234 and device 0xab with no vendor name give "Unknown PCI 1234:00ab".
        return QStringLiteral("%1 PCI %2:%3")
            .arg(vendor.isEmpty() ? QStringLiteral("Unknown") : vendor)
            .arg(vendorId, 4, 16, QLatin1Char('0'))
            .arg(deviceId, 4, 16, QLatin1Char('0'))
            .trimmed();
    }
    QString model = deviceName;
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]+)\\]"));
    // Only the first bracketed part is taken; a device name without brackets is used whole.
    const QRegularExpressionMatch m = bracket.match(deviceName);
    if (m.hasMatch())
        model = m.captured(1).trimmed();
    // Avoids doubling the vendor: model "Intel HD Graphics" with vendor "Intel" is returned
    // unchanged.
    if (vendor.isEmpty() || model.startsWith(vendor, Qt::CaseInsensitive))
        return model;
    return vendor + QLatin1Char(' ') + model;
}

QList<GraphicsAdapter> HardwareProbe::graphicsAdapters(const QString& drmRoot, const QString& pciIdsPath)
{
    QList<GraphicsAdapter> adapters;
    // An empty path makes every lookup return empty names, leaving descriptions to the short
    // vendor names and the id fallback.
    const PciIdDatabase pciIds(pciIdsPath.isEmpty() ? PciIdDatabase::defaultPath() : pciIdsPath);
    static const QRegularExpression cardName(QStringLiteral("^card\\d+$"));
    QDir root(drmRoot);
    QStringList cards = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    cards = cards.filter(cardName);
    // card10 after card9.
    std::sort(cards.begin(), cards.end(),
              [](const QString& a, const QString& b) { return a.mid(4).toInt() < b.mid(4).toInt(); });
    QSet<QString> seenDevices;
    for (const QString& card : cards) {
        const QString device = root.filePath(card + QStringLiteral("/device"));
        // Different card entries can lead to the same device folder; its resolved path identifies
        // the device so it is listed once, and an entry whose path cannot be resolved is never
        // treated as a duplicate.
        const QString canonical = QFileInfo(device).canonicalFilePath();
        if (!canonical.isEmpty() && seenDevices.contains(canonical))
            continue;
        quint16 vendorId = 0;
        quint16 deviceId = 0;
        if (!readHexId(device + QStringLiteral("/vendor"), &vendorId) ||
            !readHexId(device + QStringLiteral("/device"), &deviceId))
            continue;
        // Marked as seen only after both ids were read.
        if (!canonical.isEmpty())
            seenDevices.insert(canonical);
        const PciIdDatabase::Names names = pciIds.lookup(vendorId, deviceId);
        GraphicsAdapter adapter;
        adapter.description = adapterDescription(vendorId, deviceId, names.vendor, names.device);
        // amdgpu reports its own memory and the part of system memory it may map.
        adapter.dedicatedMb = readBytesAsMb(device + QStringLiteral("/mem_info_vram_total"));
        // Drivers that do not report memory lack these files, which gives -1.
        adapter.sharedMb = readBytesAsMb(device + QStringLiteral("/mem_info_gtt_total"));
        adapters.append(adapter);
    }
    return adapters;
}

QString HardwareProbe::cleanRendererString(const QString& renderer)
{
    QString result = renderer;
    // The cut at the first slash comes before the cut at " (", then the "Mesa " prefix goes once
    // the text is trimmed.
    const int slash = result.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        result.truncate(slash);
    const int paren = result.indexOf(QStringLiteral(" ("));
    if (paren >= 0)
        result.truncate(paren);
    result = result.trimmed();
    if (result.startsWith(QStringLiteral("Mesa "), Qt::CaseInsensitive))
        result = result.mid(5).trimmed();
    return result;
}

qint64 HardwareProbe::totalMemoryMb(const QString& memInfo)
{
    // MultilineOption lets ^ match at any line start, so MemTotal is found wherever it appears in
    // the text.
    static const QRegularExpression total(QStringLiteral("^MemTotal:\\s+(\\d+)\\s*kB"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = total.match(memInfo);
    // kB to MB by integer division: 16314228 kB gives 15931.
    return m.hasMatch() ? m.captured(1).toLongLong() / 1024 : -1;
}

qint64 HardwareProbe::totalMemoryMb()
{
    return totalMemoryMb(readSmallFile(QStringLiteral("/proc/meminfo")));
}
