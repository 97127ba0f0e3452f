/*
 * Gathers processor, graphics adapter and memory facts from the given sources, looks the processor
 * and each adapter up in benchmark tables read from files, and publishes what it finds on the
 * global console. Sources are plain functions so tests can supply fixed answers, while
 * systemSources() wires in HardwareProbe and the tables compiled into Qt resources. All work
 * happens in the constructor; the accessors only return what it stored.
 */
#include "infra/equipment/windowssysteminfo.h"

#include "infra/console/globalconsole.h"
#include "infra/equipment/hardwareprobe.h"

static void initBenchmarkResources()
{
    // Registers the compiled-in benchmarks resource so the ":/benchmarks/" paths below can be
    // opened.
    Q_INIT_RESOURCE(benchmarks);
}

WindowsSystemInfo::Sources WindowsSystemInfo::systemSources()
{
    initBenchmarkResources();
    Sources sources;
    sources.processorBrand = [] { return HardwareProbe::processorBrand(); };
    sources.graphicsAdapters = [] { return HardwareProbe::graphicsAdapters(); };
    sources.totalMemoryMb = [] { return HardwareProbe::totalMemoryMb(); };
    sources.processorTablePath = QStringLiteral(":/benchmarks/cpu.txt");
    // rendererString is left unset here; a table file that cannot be read gives an empty table,
    // and then every lookup returns -1.
    sources.graphicsTablePath = QStringLiteral(":/benchmarks/gpu.txt");
    return sources;
}

WindowsSystemInfo::WindowsSystemInfo(QObject* parent) : WindowsSystemInfo(systemSources(), parent) {}

WindowsSystemInfo::WindowsSystemInfo(const Sources& sources, QObject* parent) : QObject(parent)
{
    probeProcessor(sources, BenchmarkTable::fromFile(sources.processorTablePath));
    probeGraphics(sources,
                  BenchmarkTable::fromFile(sources.graphicsTablePath, BenchmarkTable::Kind::Graphics));
    // An unset source leaves -1; a value of 0 or below is stored but not published.
    if (sources.totalMemoryMb) {
        m_totalMemoryMb = sources.totalMemoryMb();
        if (m_totalMemoryMb > 0)
            GlobalConsole::setStatus(QStringLiteral("Memory"),
                                     QString::number(m_totalMemoryMb) + QStringLiteral("Mb"));
    }
}

void WindowsSystemInfo::probeProcessor(const Sources& sources, const BenchmarkTable& table)
{
    const QString brand = sources.processorBrand ? sources.processorBrand() : QString();
    // Normalised with the same rule as the processor table's keys, so the lookup compares like
    // with like.
    m_processorBrand = BenchmarkTable::normaliseProcessorName(brand);
    // Published even when empty or unknown to the table.
    GlobalConsole::setStatus(QStringLiteral("CPU"), m_processorBrand);
    const int index = table.lookup(m_processorBrand);
    // Only a positive index is kept; otherwise the index stays -1 and processorName() stays empty.
    if (index > 0) {
        GlobalConsole::setStatus(QStringLiteral("CPUMark"), QString::number(index));
        m_processorName = m_processorBrand;
        m_processorIndex = index;
    }
}

void WindowsSystemInfo::probeGraphics(const Sources& sources, const BenchmarkTable& table)
{
    QList<GraphicsAdapter> adapters;
    if (sources.graphicsAdapters)
        adapters = sources.graphicsAdapters();
    // The GL renderer names the adapter that actually draws, which may be the only name known
    // when the kernel's list is empty (virtual machines, some ARM boards).
    const QString renderer =
        sources.rendererString ? HardwareProbe::cleanRendererString(sources.rendererString()) : QString();
    if (!renderer.isEmpty()) {
        GraphicsAdapter gl;
        gl.description = renderer;
        // Appended after the kernel's adapters, so it is numbered last and, with both sizes at -1,
        // gets no memory lines.
        adapters.append(gl);
    }

    for (int i = 0; i < adapters.size(); ++i) {
        const GraphicsAdapter& adapter = adapters.at(i);
        const QString name = QStringLiteral("GPU") + QString::number(i + 1);
        GlobalConsole::setStatus(name, adapter.description);
        if (adapter.dedicatedMb >= 0)
            GlobalConsole::setStatus(name + QStringLiteral(" Dedicated"),
                                     QString::number(adapter.dedicatedMb) + QStringLiteral("Mb Dedicated"));
        if (adapter.sharedMb >= 0)
            GlobalConsole::setStatus(name + QStringLiteral(" Shared"),
                                     QString::number(adapter.sharedMb) + QStringLiteral("Mb Shared"));
        m_adapterDescriptions.append(adapter.description);
    }
    m_graphicsName = m_adapterDescriptions.join(QLatin1Char('\n'));

    int best = -1;
    QString bestLine;
    for (const QString& line : qAsConst(m_adapterDescriptions)) {
        // Descriptions are stored as reported and normalised only for the lookup.
        const int index = table.lookup(BenchmarkTable::normaliseGraphicsName(line));
        // The strict comparison keeps the first of equal indices; lines scoring 900 and 1800 make
        // the second line the graphics name and 1800 the index.
        if (index > 0 && index > best) {
            best = index;
            bestLine = line;
        }
    }
    // When nothing matched, graphicsName() keeps every adapter line joined by newlines and the
    // index stays -1.
    if (best > 0) {
        GlobalConsole::setStatus(QStringLiteral("GPUMark"), QString::number(best));
        m_graphicsName = bestLine;
        m_graphicsIndex = best;
    }
}
