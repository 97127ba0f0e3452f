/*
 * Builds a private engine set up like a live session, with spectra and both meta indices. Each
 * call then feeds it one second of synthetic signal: 25 blocks of 10 samples for each of 21
 * channels.
 */
#include "app/model/pipelineworkload.h"

#include "core/deredocore.h"

#include <cmath>

PipelineWorkload::PipelineWorkload() : m_engine(std::make_unique<DeredoCore>())
{
    m_engine->setEngineName(QStringLiteral("Benchmark"));
    m_engine->createDevice(Channels, float(Rate));
    m_engine->startSpectrumCalculation(4.0f, 0.2f, 50.0f);
    m_engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("Ch1,Ch2"), 0, 100, 0, 45, 5, 80,
                                     2000, 1000, 100, 16, true);
    m_engine->startMetaIndexMetering(DeredoCore::Concentration, QStringLiteral("Ch3,Ch4"), 0, 100, 0, 45, 5,
                                     80, 2000, 1000, 100, 16, true);
    // Allocated once; every block overwrites it in place.
    m_block.resize(Channels);
    for (QVector<float>& channel : m_block)
        channel.resize(BlockSamples);
}

PipelineWorkload::~PipelineWorkload() = default;

void PipelineWorkload::runOneDeviceSecond()
{
    constexpr double Pi = 3.14159265358979323846;
    for (int done = 0; done < Rate; done += BlockSamples) {
        // A 10 Hz rhythm with a channel-dependent offset: the analysers see a real spectrum.
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < BlockSamples; ++i)
                m_block[c][i] = float(20.0 * std::sin(m_phase + 2.0 * Pi * 10.0 * i / Rate) + c);
        // Each block advances the phase by 2π·10·10/250 = 0.8π. The fmod keeps it within one turn,
        // so the sine argument stays small however many seconds run.
        m_phase = std::fmod(m_phase + 2.0 * Pi * 10.0 * BlockSamples / Rate, 2.0 * Pi);
        m_engine->addDataChannelWise(m_block);
    }
}
