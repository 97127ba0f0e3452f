#pragma once

#include "infra/equipment/benchmarktable.h"
#include "infra/equipment/graphicsadapter.h"

#include <QList>
#include <QObject>

#include <functional>

// What the start-up's equipment check knows about this computer: the processor's and the best
// graphics adapter's benchmark indices from the tables carried in the resources (-1 when a table
// does not know them). The class keeps the name the rest of the application knows it by; the
// probes behind it are the Linux ones of HardwareProbe.
//
// Construction publishes "CPU", "CPUMark", "GPU1".., "GPUMark" and "Memory" on the diagnostic
// console. Created once, in the main thread, before the model.
class WindowsSystemInfo : public QObject
{
    Q_OBJECT
public:
    // Where the facts come from; tests replace them, the application takes systemSources().
    struct Sources
    {
        std::function<QString()> processorBrand;
        std::function<QList<GraphicsAdapter>()> graphicsAdapters;
        // The OpenGL renderer string, when a display exists. Left empty here: the user-interface
        // layer, which may create a GL context, fills it in.
        std::function<QString()> rendererString;
        std::function<qint64()> totalMemoryMb;
        QString processorTablePath;
        QString graphicsTablePath;
    };

    static constexpr int ProcessorLimit = 2000;
    static constexpr int GraphicsLimit = 920;

    static Sources systemSources();

    explicit WindowsSystemInfo(QObject* parent = nullptr);
    explicit WindowsSystemInfo(const Sources& sources, QObject* parent = nullptr);

    int processorIndex() const { return m_processorIndex; }
    int graphicsIndex() const { return m_graphicsIndex; }
    // The normalised brand string whose index was found (empty when not found).
    QString processorName() const { return m_processorName; }
    // The adapter line with the highest index (all adapter lines, one per line, when none was found).
    QString graphicsName() const { return m_graphicsName; }
    // The normalised brand string, found or not, for messages.
    QString processorBrand() const { return m_processorBrand; }
    QStringList adapterDescriptions() const { return m_adapterDescriptions; }
    qint64 totalMemoryMb() const { return m_totalMemoryMb; }

private:
    void probeProcessor(const Sources& sources, const BenchmarkTable& table);
    void probeGraphics(const Sources& sources, const BenchmarkTable& table);

    qint32 m_processorIndex = -1;
    qint32 m_graphicsIndex = -1;
    QString m_processorName;
    QString m_graphicsName;
    QString m_processorBrand;
    QStringList m_adapterDescriptions;
    qint64 m_totalMemoryMb = -1;
};
