#include "app/window/tracedrawworkload.h"

#include "infra/equipment/machinebenchmark.h"
#include "ui/trace/signalgraphic.h"

#include <QApplication>
#include <QStringList>

#include <cmath>

TraceDrawWorkload::TraceDrawWorkload() : m_view(std::make_unique<SignalGraphic>())
{
    QStringList names;
    for (int c = 0; c < Channels; ++c)
        names << QStringLiteral("Ch%1").arg(c + 1);
    m_view->setPixelsPerCentimetre(PixelsPerCentimetre);
    m_view->setChannels(names);
    m_view->setSamplingRate(Rate);
    m_view->setXScale(30.0);
    m_view->setYScale(10.0);
    m_view->resize(Width, Height);

    // Alpha and beta rhythms of a few tens of microvolts, different on every channel, so that
    // the polylines cross many pixel rows as real EEG does.
    m_blocks.resize(FramesPerSecond);
    for (int f = 0; f < FramesPerSecond; ++f) {
        QVector<QVector<float>>& block = m_blocks[f];
        block.resize(Channels);
        for (int c = 0; c < Channels; ++c) {
            block[c].resize(BlockSamples);
            for (int i = 0; i < BlockSamples; ++i) {
                const double t = double(f * BlockSamples + i) / Rate;
                block[c][i] = float(30.0 * std::sin(2.0 * M_PI * (9.0 + 0.2 * c) * t) +
                                    10.0 * std::sin(2.0 * M_PI * (21.0 + 0.5 * c) * t + c));
            }
        }
    }
}

TraceDrawWorkload::~TraceDrawWorkload() = default;

void TraceDrawWorkload::runOneDeviceSecond()
{
    for (const QVector<QVector<float>>& block : qAsConst(m_blocks)) {
        m_view->addData(block);
        m_view->drawPending();
    }
}

bool TraceDrawWorkload::addTo(MachineBenchmark& benchmark)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Owned by the benchmark's copy of the workload, so it lives exactly as long as the measurement.
    auto workload = std::make_shared<TraceDrawWorkload>();
    benchmark.addWorkload(QStringLiteral("trace drawing"), [workload] { workload->runOneDeviceSecond(); });
    return true;
}
