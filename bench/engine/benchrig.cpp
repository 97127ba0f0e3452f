/*
 * Sets up and drives an engine for the benchmarks. The BenchDevice factories describe three
 * devices. The BenchRig constructor builds ten seconds of synthetic blocks. start() creates a
 * DeredoCore on the virtual generator, stops the generator, then turns on spectra, both meta
 * indices, the default custom algorithms and the record. After that, blocks reach the engine
 * through feed() or nextBlock(), cycling over the prebuilt set. finish() stops the record and the
 * device and deletes the engine; the destructor calls it too, and a second call does nothing.
 */
#include "bench/engine/benchrig.h"

#include "core/deredocore.h"
#include "devices/abstractdevice.h"
#include "dsp/analysis/customalgorithmhelper.h"
#include "dsp/montagechannel.h"

#include <QDir>

#include <cmath>
#include <random>

BenchDevice BenchDevice::headset8()
{
    // Fields in order: label, channels, rate, block size, reference index; 7 is the index of "O2".
    return {QStringLiteral("8ch_125Hz"), {"O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"}, 125, 3, 7};
}

BenchDevice BenchDevice::cap21()
{
    // The reference 17 is the index of "A2" in this list.
    return {QStringLiteral("21ch_250Hz"),
            {"Fp1", "Fp2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2", "F7",
             "F8",  "T3",  "T4", "T5", "T6", "A1", "A2", "Fz", "Cz", "Pz"},
            250,
            3,
            17};
}

BenchDevice BenchDevice::ecg1()
{
    // A reference of -1 means no channel is referenced.
    return {QStringLiteral("1ch_1000Hz"), {"ECG"}, 1000, 4, -1};
}

QList<BenchDevice> BenchDevice::all()
{
    return {headset8(), cap21(), ecg1()};
}

BenchRig::BenchRig(const BenchDevice& device, const QString& folder, int seed)
    : m_device(device), m_folder(folder.isEmpty() ? m_tmp.path() : folder)
{
    buildBlocks(seed);
}

BenchRig::~BenchRig()
{
    finish();
}

void BenchRig::buildBlocks(int seed)
{
    // Ten seconds of signal, a whole number of blocks.
    const int channels = m_device.channels.size();
    // Integer division: at 250 Hz with blocks of 3, this is 2500 / 3 = 833 blocks, or 2499
    // samples.
    const int blocks = 10 * m_device.rate / m_device.block;
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 8.0f);
    const double twoPi = 6.283185307179586;
    m_blocks.resize(blocks);
    // k counts samples across block boundaries, so the sines run on without a jump between blocks.
    qint64 k = 0;
    for (QVector<QVector<float>>& b : m_blocks) {
        b.resize(channels);
        for (QVector<float>& ch : b)
            ch.resize(m_device.block);
        for (int i = 0; i < m_device.block; ++i, ++k) {
            const double t = double(k) / m_device.rate;
            for (int c = 0; c < channels; ++c) {
                // Electrode offsets of tens of millivolts, alpha and beta of different phase per
                // channel, and mains pick-up.
                const double v = 20000.0 + 3000.0 * c + 40.0 * std::sin(twoPi * 10.0 * t + c) +
                                 12.0 * std::sin(twoPi * 21.0 * t + 2.0 * c) +
                                 15.0 * std::sin(twoPi * 50.0 * t);
                b[c][i] = float(v) + noise(rng);
            }
        }
    }
    m_next = 0;
}

bool BenchRig::start()
{
    QDir().mkpath(m_folder);
    m_settings.reset(new VirtualDevicesSettings(m_folder + QStringLiteral("/VirtualDevices.xml")));
    m_settings->setIsEnabled(true);
    m_settings->setGeneratorChannelNames(m_device.channels.join(QLatin1Char(',')));
    m_settings->setGeneratorSamplingRate(m_device.rate);
    m_settings->setSignalType(GeneratorTypes::Sine);

    // The engine and its objects belong to the thread that calls start().
    m_engine = new DeredoCore;
    m_engine->setVirtualDeviceSettings(m_settings.get());
    m_engine->startDeviceSearch();
    DeviceInfo generator;
    for (const DeviceInfo& info : m_engine->getFoundDevices())
        if (info.model == QLatin1String("Virtual") && info.name.contains(QLatin1String("Generator")))
            generator = info;

    QList<MontageChannel> montage;
    for (int c = 0; c < m_device.channels.size(); ++c) {
        // The reference channel itself gets -1; when reference is -1, every channel gets -1.
        const int ref = c == m_device.reference ? -1 : m_device.reference;
        montage << MontageChannel(m_device.channels[c], c, ref, 40.0, 2.0, 50.0, 1.0, 1.0, 0.0);
    }
    // On failure the engine is left allocated until finish() or the destructor deletes it.
    if (!m_engine->startDevice(generator, montage, -1) || !m_engine->currentDevice())
        return false;
    // Only the blocks of the feed reach the engine.
    m_engine->currentDevice()->stop();

    // What the application model applies with the default settings.
    m_engine->startSpectrumCalculation(4.0f, 0.2f, 50.0f);
    m_engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("O1,O2"), 0, 0, 0, 45, 5, 80,
                                     2000, 1000, 100, 16, true);
    m_engine->startMetaIndexMetering(DeredoCore::Concentration, QStringLiteral("F3,F4,Fp1,Fp2"), 0, 0, 0, 45,
                                     5, 80, 2000, 1000, 100, 16, true);
    for (auto& a : CustomAlgorithmHelper::createDefaultAlgorithms())
        m_engine->addCustomBCIAlgorithm(a.release());

    m_engine->enableRecordTMD(m_tmd);
    m_engine->setDataFolder(m_folder);
    m_base = m_folder + QStringLiteral("/record_") + m_device.label;
    m_engine->startRecord(m_base, false);
    // The figures describe this pipeline only when all of it is in place.
    return m_engine->isRecording() && m_engine->getCustomAlgoritms().size() == 5;
}

void BenchRig::finish()
{
    // Makes repeated calls, including the one from the destructor, do nothing.
    if (!m_engine)
        return;
    m_engine->stopRecord();
    m_engine->stopDevice();
    delete m_engine;
    m_engine = nullptr;
}

const QVector<QVector<float>>& BenchRig::nextBlock()
{
    const QVector<QVector<float>>& b = m_blocks[m_next];
    // After the last of the prebuilt blocks, the next call returns the first one again; the
    // returned reference points into m_blocks.
    m_next = (m_next + 1) % m_blocks.size();
    return b;
}

bool BenchRig::feed()
{
    return m_engine->addDataChannelWise(nextBlock()).newSpectrum;
}
