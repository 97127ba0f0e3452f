/*
 * Runs one device without the engine. start chooses either a Bluetooth LE search or the signal
 * generator. Discovery callbacks, the search end and a deadline all lead to useDevice, which
 * stores the chosen device in m_device. Every later callback returns once m_device is set, so only
 * the first device chosen is opened. onData filters each block with one chain per channel and
 * prints a line at most once a second.
 */
#include "app/consolesession.h"

#include "devices/ble/blediscoveryagent.h"
#include "devices/ble/bletransport.h"
#include "devices/ble/cinchwavedevice.h"
#include "devices/ble/factory/bleconfig.h"
#include "devices/ble/factory/bletransportfactory.h"
#include "devices/ble/talvimarkdevice.h"
#include "devices/generatorvirtualdevice.h"

#include <QBluetoothDeviceInfo>
#include <QDateTime>
#include <QTextStream>
#include <QTimer>

#include <cmath>

ConsoleSession::ConsoleSession(const Options& options, QTextStream& out, QObject* parent)
    : QObject(parent), m_options(options), m_out(out)
{
}

ConsoleSession::~ConsoleSession()
{
    // Stops the search and releases the device even when the owner never called finish.
    finish();
}

void ConsoleSession::start()
{
    if (m_options.generatorOnly)
        startGenerator();
    else
        startSearch();
}

void ConsoleSession::finish()
{
    // The isActive check skips stopping an agent that has already ended its search.
    if (m_agent && m_agent->isActive())
        m_agent->stop();
    if (m_device) {
        m_device->stop();
        m_device->close();
    }
}

// Rebuilt from the options on each call. onDeviceDiscovered calls it again to get the keys for a
// belt, and that second load reports no error.
BleConfig ConsoleSession::bleConfig() const
{
    BleConfig config;
    config.simulate = m_options.simulateBle;
    config.keyFile = m_options.keyFile;
    return config;
}

void ConsoleSession::startSearch()
{
    const BleConfig config = bleConfig();
    QString keyError;
    const CinchwaveKeys keys = config.keys(&keyError);
    // A key error is only printed; the transport is still created and the search still runs.
    if (!keyError.isEmpty())
        m_out << "Belt signing keys unavailable: " << keyError << "\n";
    m_transport = BleTransportFactory::create(config.simulate, keys, this);
    m_agent = m_transport->createDiscoveryAgent(this);
    connect(m_agent, &BleDiscoveryAgent::deviceDiscovered, this, &ConsoleSession::onDeviceDiscovered);
    // The normal end and an error end both reach onSearchEnded, which ignores them once a device
    // is in use.
    connect(m_agent, &BleDiscoveryAgent::finished, this,
            [this] { onSearchEnded(QStringLiteral("search finished")); });
    connect(m_agent, &BleDiscoveryAgent::error, this, &ConsoleSession::onSearchEnded);
    m_out << "Searching for Bluetooth LE devices" << (config.simulate ? " (simulated peripherals)" : "")
          << "...\n";
    m_out.flush();
    m_agent->start();
    // Deadline for a search that never reports its end: after searchSeconds (6 by default, so 6000
    // ms) with no device, the generator takes over.
    QTimer::singleShot(m_options.searchSeconds * 1000, this, [this] {
        if (!m_device)
            onSearchEnded(QStringLiteral("no device found in time"));
    });
}

void ConsoleSession::onDeviceDiscovered(const QBluetoothDeviceInfo& info)
{
    // Discovery can go on reporting devices until the stop takes effect; only the first recognised
    // one is used.
    if (m_device)
        return;
    const QString name = info.name();
    // A name of neither family is ignored and the agent keeps searching. The agent is stopped
    // before the device is opened.
    if (TalvimarkDevice::isTalvimarkName(name)) {
        m_agent->stop();
        useDevice(new TalvimarkDevice(info, m_transport, this), name);
    } else if (CinchwaveDevice::isCinchwaveName(name)) {
        m_agent->stop();
        useDevice(new CinchwaveDevice(info, m_transport, bleConfig().keys(), this), name);
    }
}

void ConsoleSession::onSearchEnded(const QString& reason)
{
    if (m_device)
        return;
    m_out << "No headset or belt (" << reason << "); using the signal generator.\n";
    m_out.flush();
    startGenerator();
}

void ConsoleSession::startGenerator()
{
    auto* generator = new GeneratorVirtualDevice(this);
    generator->setSettings(250.0f, 10.0f, 1.0f, 100.0f,
                           {QStringLiteral("O1"), QStringLiteral("T3"), QStringLiteral("Fp1"),
                            QStringLiteral("Fp2"), QStringLiteral("T4"), QStringLiteral("O2")},
                           GeneratorTypes::Sine, 0.0f);
    useDevice(generator, QStringLiteral("GeneratorDevice"));
}

void ConsoleSession::useDevice(AbstractDevice* device, const QString& label)
{
    // Set before opening, so a discovery or search-end callback that arrives later already sees a
    // device and returns.
    m_device = device;
    m_out << "Using " << label << " (" << device->deviceType() << ")\n";
    m_out.flush();
    // Connected before open and start, so the first blocks and a disconnect are not missed.
    connect(device, &AbstractDevice::dataReady, this, &ConsoleSession::onData);
    connect(device, &AbstractDevice::disconnected, this, [this] {
        m_out << "Device disconnected\n";
        m_out.flush();
    });
    device->open();
    device->start(0);
}

void ConsoleSession::onData(const QVector<QVector<float>>& channelWise)
{
    const float rate = m_device->samplingRate();
    // Chains are rebuilt when the channel count or the device's sampling rate changes, and a
    // rebuild discards the filter state. On the first block there are 0 chains and m_chainRate is
    // 0, so a six-channel generator gets six chains.
    if (m_chains.size() != size_t(channelWise.size()) || rate != m_chainRate) {
        // The engine's default per-channel chain: high-pass 2 Hz, low-pass 40 Hz (both fourth
        // order, high-pass first), then a 50 Hz notch of the engine's width parameter 1.
        FilterChain::Settings settings;
        settings.sampleRate = rate;
        settings.highPassHz = 2.0f;
        settings.lowPassHz = 40.0f;
        settings.notchHz = 50.0f;
        settings.notchWidth = 1.0f;
        settings.order = FilterChain::Order::HighPassFirst;
        m_chains.clear();
        m_chains.reserve(size_t(channelWise.size()));
        for (int c = 0; c < channelWise.size(); ++c)
            m_chains.emplace_back(settings);
        m_chainRate = rate;
        m_out << "Channels " << m_device->channelNames().join(QLatin1Char(',')) << " at " << rate << " Hz\n";
    }
    // Copied because the chains filter in place and the argument is const.
    QVector<QVector<float>> block = channelWise;
    QStringList rms;
    for (int c = 0; c < block.size(); ++c) {
        m_chains[size_t(c)].process(block[c].data(), block[c].size());
        double sum = 0.0;
        for (float v : qAsConst(block[c]))
            sum += double(v) * v;
        // qMax(1, …) keeps an empty channel from dividing by zero; its RMS prints as 0.0. Example:
        // samples 3 and -4 give sqrt((9+16)/2) ≈ 3.5.
        rms << QString::number(std::sqrt(sum / qMax(1, block[c].size())), 'f', 1);
    }
    ++m_blocks;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // m_lastReport starts at 0, so the first block is always printed. Blocks that arrive between
    // reports are counted but not shown.
    if (now - m_lastReport >= 1000) {
        m_lastReport = now;
        m_out << "block " << m_blocks << ": " << block.first().size() << " samples/channel, rate "
              << QString::number(m_device->dataRate(), 'f', 1) << " Hz, RMS uV " << rms.join(QLatin1Char(' '))
              << "\n";
        m_out.flush();
    }
}
