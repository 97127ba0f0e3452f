#pragma once

#include <QVector>

#include <memory>

class DeredoCore;

// One unit of the engine's own work for the machine measurement: one second of a 21-channel
// device at 250 Hz through an engine's whole data path (montage, filters, spectra, rhythms and
// both indices), in blocks of the size a headset delivers. The engine is private to the workload
// and lives in the calling thread; no device runs.
class PipelineWorkload
{
public:
    static constexpr int Channels = 21;
    static constexpr int Rate = 250;
    static constexpr int BlockSamples = 10;

    PipelineWorkload();
    ~PipelineWorkload();
    PipelineWorkload(const PipelineWorkload&) = delete;
    PipelineWorkload& operator=(const PipelineWorkload&) = delete;

    void runOneDeviceSecond();

private:
    std::unique_ptr<DeredoCore> m_engine;
    QVector<QVector<float>> m_block;
    double m_phase = 0.0;
};
