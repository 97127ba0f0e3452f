/*
 * Drives the full engine from the console. start builds the virtual-device settings and, when
 * needed, the BLE transport. It moves a DeredoCore onto its own thread and queues the engine's
 * setup and search there. Found devices and the search end come back as signals run in this
 * object's thread. The first match sets m_started and queues the device start, the spectrum and
 * both index meterings. Once the device runs, a one-second timer prints figures read from the
 * engine. finish tears down in order: record and device stopped, engine deleted in its thread,
 * then the thread ended.
 */
#include "app/enginesession.h"

#include "core/deredocore.h"
#include "devices/ble/bletransport.h"
#include "devices/ble/factory/bleconfig.h"
#include "devices/ble/factory/bletransportfactory.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cmath>

EngineSession::EngineSession(const Options& options, TalvimarkSettings& settings, QTextStream& out,
                             QObject* parent)
    : QObject(parent), m_options(options), m_settings(settings), m_out(out)
{
}

EngineSession::~EngineSession()
{
    finish();
}

// Runs f in the engine's thread. It is queued by default, so start does not wait. With wait set,
// this thread blocks until f has run, which finish relies on. A blocking call made from the
// engine's own thread would deadlock.
template <typename F> void EngineSession::inEngine(F f, bool wait)
{
    QMetaObject::invokeMethod(m_engine, f, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void EngineSession::start()
{
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(configFolder);
    m_virtual =
        new VirtualDevicesSettings(QDir(configFolder).filePath(QStringLiteral("VirtualDevices.xml")), this);
    m_virtual->reload();
    m_virtual->setIsEnabled(true); // the console always offers the generator as a fallback
    if (!m_options.edfFile.isEmpty())
        m_virtual->setEDFPath(QFileInfo(m_options.edfFile).absoluteFilePath());

    // Bluetooth is set up only when neither the generator nor an EDF file was asked for. Otherwise
    // m_transport stays null and the engine is handed a null transport.
    if (!m_options.generatorOnly && m_options.edfFile.isEmpty()) {
        BleConfig config;
        config.simulate = m_options.simulateBle;
        config.keyFile = m_options.keyFile;
        QString keyError;
        const CinchwaveKeys keys = config.keys(&keyError);
        if (!keyError.isEmpty())
            m_out << "Belt signing keys unavailable: " << keyError << "\n";
        m_transport = BleTransportFactory::create(config.simulate, keys, this);
    }

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("C1"));
    m_thread->start();
    // Created without a parent so it can be moved to the worker thread; finish deletes it there.
    m_engine = new DeredoCore();
    m_engine->setEngineName(QStringLiteral("C1"));
    m_engine->moveToThread(m_thread);

    // The engine lives in another thread, so these connections are queued and the handlers run in
    // this object's thread.
    connect(m_engine, &DeredoCore::deviceFound, this, &EngineSession::onDeviceFound);
    connect(m_engine, &DeredoCore::deviceSearchFinished, this, &EngineSession::onSearchFinished);
    connect(m_engine, &DeredoCore::deviceStarted, this, &EngineSession::onDeviceStarted);
    connect(m_engine, &DeredoCore::recordStarted, this, [this](const QString& path) {
        m_out << "Recording to " << path << "\n";
        m_out.flush();
    });
    connect(m_engine, &DeredoCore::recordPaused, this, [this] { m_out << "Record paused\n"; });
    connect(m_engine, &DeredoCore::recordContinued, this, [this] { m_out << "Record continued\n"; });
    connect(m_engine, &DeredoCore::recordStopped, this, [this](const QStringList& paths, float seconds) {
        m_out << "Record stopped after " << seconds << " s: " << paths.join(QStringLiteral(", ")) << "\n";
        m_out.flush();
    });
    connect(m_engine, &DeredoCore::packetsLost, this,
            [this](int count) { m_out << "Lost " << count << " packets\n"; });

    // Settings are read here in this thread and captured by value, so the queued lambda reads no
    // settings object from the engine's thread.
    const float lpf = m_settings.getLPF(), hpf = m_settings.getHPF(), bsf = m_settings.getBSF(),
                bsf2 = m_settings.getBSF2();
    const int hpfOrder = m_settings.getHPFOrder(), lpfOrder = m_settings.getLPFOrder();
    const QString records = m_options.recordFolder;
    BleTransport* transport = m_transport;
    VirtualDevicesSettings* virtualSettings = m_virtual;
    // The engine pointer is captured by value rather than read through this, like the other values
    // the lambda uses.
    inEngine([=, engine = m_engine] {
        engine->setBleTransport(transport);
        engine->setVirtualDeviceSettings(virtualSettings);
        engine->setHPFOrder(hpfOrder, false);
        engine->setLPFOrder(lpfOrder, false);
        engine->setFilters(lpf, hpf, bsf, bsf2);
        // An empty folder leaves the engine's data folder as it is. Any other folder is made
        // absolute and given a trailing slash.
        if (!records.isEmpty())
            engine->setDataFolder(QDir(records).absolutePath() + QLatin1Char('/'));
        engine->startDeviceSearch();
    });
    m_out << "Searching for devices"
          << (m_options.generatorOnly ? " (generator only)"
              : m_options.simulateBle ? " (simulated peripherals)"
                                      : "")
          << "...\n";
    m_out.flush();
    // Fallback when the engine never reports the end of its search. After searchSeconds, if
    // nothing has started, the generator is looked for among the devices found so far.
    QTimer::singleShot(m_options.searchSeconds * 1000, this, [this] {
        if (!m_started)
            onSearchFinished();
    });

    // Created here but started only in onDeviceStarted, so no report runs before a device does.
    m_report = new QTimer(this);
    m_report->setInterval(1000);
    connect(m_report, &QTimer::timeout, this, &EngineSession::report);
}

void EngineSession::onDeviceFound(const DeviceInfo& info)
{
    if (m_started)
        return;
    // The name tests are case-sensitive substring checks. With an EDF file, only a Virtual device
    // whose name contains "EDF" qualifies. Without options, the virtual devices are passed over
    // for the first real one.
    const bool isVirtual = info.model == QLatin1String("Virtual");
    // The EDF player when a file is given, the generator without Bluetooth, otherwise the first
    // headset or belt.
    bool wanted = !isVirtual;
    if (!m_options.edfFile.isEmpty())
        wanted = isVirtual && info.name.contains(QLatin1String("EDF"));
    else if (m_options.generatorOnly)
        wanted = isVirtual && info.name.contains(QLatin1String("Generator"));
    if (wanted)
        startFound(info);
}

void EngineSession::onSearchFinished()
{
    if (m_started)
        return;
    m_out << "No headset or belt found; using the signal generator.\n";
    // Only the generator serves as a fallback here, even when an EDF file was asked for. If none
    // was found, the session prints that and stays idle.
    for (const DeviceInfo& info : m_engine->getFoundDevices())
        if (info.name.contains(QLatin1String("Generator"))) {
            startFound(info);
            return;
        }
    m_out << "No device available.\n";
}

void EngineSession::startFound(const DeviceInfo& info)
{
    // Set before the start is queued, so later found devices and the deadline are ignored. It is
    // never reset.
    m_started = true;
    m_out << "Starting " << info.name << " (" << info.model << ")\n";
    m_out.flush();
    // Spectrum and index settings are read in this thread and copied into the lambda.
    const float window = float(m_settings.getSpectrumWindowSizeSeconds());
    const float step = float(m_settings.getSpectrumWindowOverlapSeconds());
    const float percent = float(m_settings.getSpectrumHammingWindowPercent());
    const QString medChannels = m_settings.getMeditationChannels();
    const QString conChannels = m_settings.getConcentrationChannels();
    inEngine([=, engine = m_engine] {
        engine->startDevice(info, {}, -1);
        engine->startSpectrumCalculation(window, step, percent);
        engine->startMetaIndexMetering(DeredoCore::Meditation, medChannels, 0, 100, 0, 45, 5, 80, 2000, 1000,
                                       100, 16, true);
        engine->startMetaIndexMetering(DeredoCore::Concentration, conChannels, 0, 100, 0, 45, 5, 80, 2000,
                                       1000, 100, 16, true);
    });
}

void EngineSession::onDeviceStarted()
{
    m_out << "Device started: " << m_engine->getCurrentMontageChannelNames().join(QLatin1Char(',')) << " at "
          << m_engine->getCurrentDeviceFrequency() << " Hz\n";
    m_out.flush();
    m_report->start();
    // m_recording ensures only one record is started even if deviceStarted is emitted again.
    if (!m_options.recordFolder.isEmpty() && !m_recording) {
        m_recording = true;
        inEngine([engine = m_engine] { engine->startRecord(QString(), true); });
    }
}

void EngineSession::report()
{
    const LinkStatistics link = m_engine->linkStatistics();
    const QVector<QVector<float>> filtered = m_engine->getFilteredData();
    const int rate = int(m_engine->getCurrentDeviceFrequency());
    QStringList rms;
    for (const QVector<float>& ch : filtered) {
        // RMS covers about the last second of each filtered channel: n is the rate, clamped to the
        // samples held and to at least 1. Rate 250 with 1000 samples held uses the last 250; with
        // 100 held, all 100. An empty channel gives n = 0 and prints 0.0.
        const int n = std::min(ch.size(), std::max(1, rate));
        double sum = 0.0;
        for (int k = ch.size() - n; k < ch.size(); ++k)
            sum += double(ch[k]) * ch[k];
        rms << QString::number(n > 0 ? std::sqrt(sum / n) : 0.0, 'f', 1);
    }
    m_out << "rate " << QString::number(link.measuredRate, 'f', 1) << " Hz, blocks " << link.blocksReceived
          << ", lost " << link.packetsLost << " in " << link.lostRuns << " runs, meditation "
          << m_engine->getCurrentMetaIndexLevel(DeredoCore::Meditation) << ", concentration "
          << m_engine->getCurrentMetaIndexLevel(DeredoCore::Concentration) << ", RMS uV "
          << rms.join(QLatin1Char(' ')) << "\n";
    m_out.flush();
}

void EngineSession::finish()
{
    // Returns at once when start never ran or finish already ran, so the destructor's call after
    // an explicit finish does nothing.
    if (!m_engine)
        return;
    if (m_report)
        m_report->stop();
    DeredoCore* engine = m_engine;
    // Blocks until the record and the device have stopped in the engine thread. Their signals are
    // therefore already queued when events are processed below.
    inEngine(
        [engine] {
            engine->stopRecord();
            engine->stopDevice();
        },
        true);
    QCoreApplication::processEvents(); // the record's stop message
    // The engine is deleted in its own thread with a blocking call. Nothing of the engine runs
    // after this returns, and the thread can be quit.
    QMetaObject::invokeMethod(
        engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    m_engine = nullptr;
    // Ends the thread's event loop, then waits for the thread to finish before the session goes
    // on.
    m_thread->quit();
    m_thread->wait();
}
