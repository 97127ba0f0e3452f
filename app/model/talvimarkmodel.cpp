/*
 * Owns the application's engines, one per device slot, each in its own thread and reached only
 * through its EngineCalls queue. It also holds the settings, the BLE transport, an optional
 * command server and the user manager. Construction loads settings, creates and configures the
 * engines, and wires settings changes to reposted engine configuration. It emits enginesReady once
 * every engine has drained its setup calls. Slot 0 alone drives device discovery, the
 * favourite-device countdown and demo or EDF auto-start. Per-slot thresholds learned by the
 * engines are written back to settings and applied again on each device start. finish() tears
 * everything down in order.
 */
#include "app/model/talvimarkmodel.h"

#include "api/htwsserver.h"
#include "app/model/enginecalls.h"
#include "app/model/pipelineworkload.h"
#include "core/deredocore.h"
#include "core/recognition/portal.h"
#include "devices/ble/bletransport.h"
#include "devices/ble/factory/bleconfig.h"
#include "devices/ble/factory/bletransportfactory.h"
#include "dsp/montagechannel.h"
#include "infra/account/usermanager.h"
#include "infra/console/globalconsole.h"
#include "infra/equipment/equipmentcheck.h"
#include "infra/equipment/machinebenchmark.h"
#include "infra/equipment/windowssysteminfo.h"
#include "infra/language/languagecontext.h"
#include "infra/ntimer.h"
#include "infra/platform/appfolders.h"
#include "infra/platform/autorunhelper.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

namespace {

// Upper bound on simultaneous engines, whatever the multiple-devices setting asks for.
constexpr int MaxSlots = 4;
// How many new-spectrum results a slot receives before its learned thresholds are written to
// settings; see onDataResult.
constexpr int ResultsPerThresholdSave = 100;
// Length of the favourite-device auto-start countdown, one timer tick per second.
constexpr int CountdownSeconds = 5;

// The settings a version change compares with their recommended (default) values.
const char* const RecommendedKeys[] = {"HPF", "ConcentrationLowThresholdHistory",
                                       "ConcentrationTopThresholdHistory", "MeditationLowThresholdHistory",
                                       "MeditationTopThresholdHistory"};

// Appends a trailing '/' so file names can be concatenated directly: "rec" becomes "rec/", "rec/"
// is unchanged, and an empty string stays empty.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Delegates with default-constructed StartOptions; all setup happens in the other constructor's
// call to build().
TalvimarkModel::TalvimarkModel(QString recordsFolder, int apiPort, QString webFolder, QObject* parent)
    : TalvimarkModel(std::move(recordsFolder), apiPort, std::move(webFolder), StartOptions(), parent)
{
}

TalvimarkModel::TalvimarkModel(QString recordsFolder, int apiPort, QString webFolder,
                               const StartOptions& options, QObject* parent)
    : QObject(parent), m_recordsFolder(withSlash(std::move(recordsFolder))),
      m_webFolder(std::move(webFolder)), m_apiPort(apiPort), m_options(options),
      m_connections(std::make_unique<ConnectionHelper>())
{
    build();
    // Set only after build() has returned.
    m_ready = true;
}

TalvimarkModel::~TalvimarkModel()
{
    finish();
}

// Posts a copy of function to the slot's queue. An index outside the created slots, including -1,
// is silently ignored, so callers need no range check.
template <typename F> void TalvimarkModel::inEngine(int slot, F function)
{
    if (slot >= 0 && slot < m_calls.size())
        m_calls.at(slot)->post(function);
}

void TalvimarkModel::build()
{
    // Registered by name so these types can travel in queued signals between the engine threads
    // and this one.
    qRegisterMetaType<QList<MontageChannel>>("QList<MontageChannel>");
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<DeredoDataResult>("DeredoDataResult");

    loadSettings();

    // With multiple devices allowed, the setting is clamped to 1..MaxSlots: 6 gives 4 engines and
    // 0 gives 1. Otherwise there is exactly one engine.
    m_slotCount = 1;
    if (m_settings->getAllowMultipleDevices())
        m_slotCount = std::clamp(m_settings->getMultipleDevices(), 1, MaxSlots);

    // DeviceDebug switches the offer of the virtual devices; a demo run offers them regardless
    // (without storing that: the virtual-device file is not saved during a demo).
    const bool demo = m_options.demo || !m_options.edfFile.isEmpty();
    if (demo)
        m_virtualSettings->setAutoSave(false);
    // Whatever the stored DeviceDebug value, a demo keeps the virtual devices enabled. It is
    // connected below so that later edits follow the same rule.
    auto copyDeviceDebug = [this, demo](bool on) { m_virtualSettings->setIsEnabled(on || demo); };
    copyDeviceDebug(m_settings->getDeviceDebug());
    *m_connections << connect(m_settings, &TalvimarkSettings::changedDeviceDebug, this, copyDeviceDebug);
    // Resolved against the current directory now, so a later change of directory cannot alter
    // which file is replayed.
    if (!m_options.edfFile.isEmpty())
        m_virtualSettings->setEDFPath(QFileInfo(m_options.edfFile).absoluteFilePath());

    // A system locale containing "en_" forces the English language setting; other locales leave
    // the stored language alone.
    if (LanguageContext::currentLanguage().contains(QLatin1String("en_")) &&
        m_settings->getLanguage() != BaseTalvimarkSettings::en_US)
        m_settings->setLanguage(BaseTalvimarkSettings::en_US);

    m_userManager = new UserManager(m_settings, this);

    BleConfig config;
    // Either the start option or the stored setting selects the simulated transport.
    config.simulate = m_options.simulateBle || m_settings->getSimulateBle();
    config.keyFile = m_settings->getCinchwaveKeyFile();
    QString keyError;
    const CinchwaveKeys keys = config.keys(&keyError);
    // Unavailable keys are only reported and do not stop start-up; the transport and the engines
    // still receive whatever keys() returned.
    if (!keyError.isEmpty())
        GlobalConsole::writeLine(QStringLiteral("Belt signing keys unavailable: ") + keyError);
    m_transport = BleTransportFactory::create(config.simulate, keys, this);

    // Counted down by noteEngineReady as each engine acknowledges its setup calls.
    m_enginesPending = m_slotCount;
    // Every engine exists before any call is posted, so each later loop over m_engines covers
    // every slot.
    for (int slot = 0; slot < m_slotCount; ++slot)
        createEngine(slot);
    for (int slot = 0; slot < m_slotCount; ++slot) {
        // The transport is the model's (main thread); the engine creates its discovery agent from
        // it in its own thread.
        BleTransport* transport = m_transport;
        inEngine(slot, [transport, keys](DeredoCore* engine) { engine->setBleTransport(transport, keys); });
    }
    // Posted after the transport call; since each queue runs in order, every engine has its
    // transport before its filters.
    applyFilterSettings();

    // The factory receives the model itself. A server it returns without a parent is adopted, so
    // it cannot outlive the model, and finish() deletes it before the engines.
    if (m_options.createServer) {
        HTWSServer* server = m_options.createServer(*this);
        if (server) {
            if (!server->parent())
                server->setParent(this);
            m_server = server;
            if (m_options.startServer && !server->start())
                GlobalConsole::writeLine(QStringLiteral("The command server could not start listening"));
        }
    }

    // Connected before the initial apply calls, so any later settings change reaches the engines;
    // -1 applies to every slot.
    connectSettings();
    applySpectrumSettings(-1);
    applyMeditationSettings(-1);
    applyConcentrationSettings(-1);

    // Runs after the settings are connected, so any value it resets or replaces that emits its
    // change signal is reposted to the engines.
    applyVersionChange();

    // Powering the adapter on only makes sense for a real one; a machine without a radio starts
    // normally and offers the virtual devices.
    if (!m_transport->isSimulated() && m_transport->isAdapterValid())
        m_transport->powerOnAdapter();

    // Service-app mode suppresses the start-up search. A demo or EDF run still searches, so that
    // its virtual device can be offered and started.
    if (m_settings->getStartDeviceSearchOnStartup() && !m_settings->getServiceAppMode())
        startDeviceSearch(0);
    else if (demo)
        startDeviceSearch(0);

    // Runs the machine benchmark on this thread, so construction returns only after the benchmark
    // has finished.
    checkEquipment();
    startSessionOptions();

    // Each engine runs its posted calls in order: when this one arrives back, the engine has
    // taken every setting above.
    for (int slot = 0; slot < m_engines.size(); ++slot)
        inEngine(slot, [this](DeredoCore*) {
            // Queued back to the model's thread, where m_enginesPending is kept.
            QMetaObject::invokeMethod(this, "noteEngineReady", Qt::QueuedConnection);
        });
    GlobalConsole::writeLine(QStringLiteral("Records: ") + m_recordsFolder);
    GlobalConsole::writeLine(QStringLiteral("Media downloads are off: this build never contacts the maker's "
                                            "services"));
}

// With three slots, m_enginesPending goes 3, 2, 1, 0, and only the third acknowledgement emits
// enginesReady.
void TalvimarkModel::noteEngineReady()
{
    if (--m_enginesPending == 0)
        emit enginesReady();
}

void TalvimarkModel::loadSettings()
{
    // An explicit settings file overrides the standard per-application location; the
    // virtual-devices file defaults to VirtualDevices.xml in the same folder.
    QString path = m_options.settingsFile;
    if (path.isEmpty())
        path = AppFolders::standard(QCoreApplication::applicationName()).settingsFile();
    m_settings = new TalvimarkSettings(path, this);
    // Reloaded immediately, so every getter used by build() sees the stored values.
    m_settings->reload();

    QString virtualPath = m_options.virtualDevicesFile;
    if (virtualPath.isEmpty())
        virtualPath = QFileInfo(path).absoluteDir().filePath(QStringLiteral("VirtualDevices.xml"));
    m_virtualSettings = new VirtualDevicesSettings(virtualPath, this);
    m_virtualSettings->reload();
}

void TalvimarkModel::createEngine(int slot)
{
    // Slots are named C1, C2 and so on, for both the thread and the engine.
    const QString name = QStringLiteral("C%1").arg(slot + 1);
    // The thread is the model's child. The engine is not, since it is moved to that thread and
    // finish() deletes it there.
    auto* thread = new QThread(this);
    thread->setObjectName(name);

    // Configured before its thread runs, so the setters are called directly; from then on every
    // call is posted to its thread.
    auto* engine = new DeredoCore();
    engine->setEngineName(name);
    engine->setObjectName(name);
    engine->setDataFolder(m_recordsFolder);
    engine->enableRecordTMD(true);
    engine->setVirtualDeviceSettings(m_virtualSettings);

    // The mental-state controller is the engine's child: it lives in the engine's thread and takes
    // the filtered blocks there, directly.
    auto* portal = new Portal(engine);
    // Slot 0 writes to MentalStates/, slot 1 to MentalStates2/ and slot 2 to MentalStates3/, all
    // under the records folder.
    portal->setFolder(m_recordsFolder + QStringLiteral("MentalStates") +
                      (slot == 0 ? QString() : QString::number(slot + 1)) + QLatin1Char('/'));
    connect(engine, &DeredoCore::newDataByChannel, portal, &Portal::addFilteredBlock);
    // With the portal as context this runs in the engine's thread, where the engine's current
    // montage and frequency can be read directly.
    connect(engine, &DeredoCore::deviceStarted, portal, [engine, portal] {
        portal->setDeviceFormat(engine->getCurrentMontage().size(), engine->getCurrentDeviceFrequency());
    });
    // A device stop, a new search and a device starting all reset the portal's device state.
    connect(engine, &DeredoCore::deviceStopped, portal, &Portal::deviceStopped);
    connect(engine, &DeredoCore::deviceSearchStarted, portal, &Portal::deviceStopped);
    connect(engine, &DeredoCore::deviceStarting, portal, &Portal::deviceStopped);

    auto* calls = new EngineCalls(engine);
    engine->moveToThread(thread);
    // Both are moved before start(), so the first queued runPending wake-up is delivered in the
    // new thread.
    calls->moveToThread(thread);
    // Started once everything it will run exists: the thread's start publishes them to it.
    thread->start();

    // Slots are looked up by index at delivery: a signal still queued when finish() has emptied
    // the lists finds no engine and is dropped.
    *m_connections << connect(engine, &DeredoCore::deviceStarted, this, [this, slot] {
        // A newly started device gets the current spectrum and index settings, including this
        // slot's saved thresholds.
        applySpectrumSettings(slot);
        applyMeditationSettings(slot);
        applyConcentrationSettings(slot);
    });
    *m_connections << connect(engine, &DeredoCore::recordStarted, this,
                              [this, slot] { onRecordStarted(slot); });
    *m_connections << connect(engine, &DeredoCore::newDeredoDataResult, this,
                              [this, slot](const DeredoDataResult& result) { onDataResult(slot, result); });
    // Only slot 0 feeds the found-device list and the favourite countdown. A device start or a new
    // search there cancels a running countdown, and a search also empties the list.
    if (slot == 0) {
        *m_connections << connect(engine, &DeredoCore::deviceFound, this,
                                  &TalvimarkModel::onFirstEngineDeviceFound);
        *m_connections << connect(engine, &DeredoCore::deviceStarted, this, [this] { cancelCountdown(); });
        *m_connections << connect(engine, &DeredoCore::deviceSearchStarted, this, [this] {
            cancelCountdown();
            m_found.clear();
            emit foundDevicesChanged();
        });
    }

    // engineAt(), engineCount() and portal() read these lists under the same mutex from other
    // threads. Appending all five together keeps their indices aligned.
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_threads << thread;
    m_engines << engine;
    m_portals << portal;
    m_resultCounters << ResultsPerThresholdSave;
    m_calls << calls;
}

// Each handler rereads every value in its group and reposts the full current configuration to all
// slots.
void TalvimarkModel::connectSettings()
{
    TalvimarkSettings* s = m_settings;
    auto spectrum = [this] { applySpectrumSettings(-1); };
    auto meditation = [this] { applyMeditationSettings(-1); };
    auto concentration = [this] { applyConcentrationSettings(-1); };
    auto filters = [this] { applyFilterSettings(); };
    ConnectionHelper& c = *m_connections;
    c << connect(s, &TalvimarkSettings::changedSpectrumWindowSizeSeconds, this, spectrum)
      << connect(s, &TalvimarkSettings::changedSpectrumWindowOverlapSeconds, this, spectrum)
      << connect(s, &TalvimarkSettings::changedSpectrumHammingWindowPercent, this, spectrum);
    c << connect(s, &TalvimarkSettings::changedMeditationChannels, this, meditation)
      << connect(s, &TalvimarkSettings::changedMeditationLowThresholdHistory, this, meditation)
      << connect(s, &TalvimarkSettings::changedMeditationTopThresholdHistory, this, meditation)
      << connect(s, &TalvimarkSettings::changedMeditationSmoothing, this, meditation)
      << connect(s, &TalvimarkSettings::changedMeditationLimitTo100, this, meditation);
    c << connect(s, &TalvimarkSettings::changedConcentrationChannels, this, concentration)
      << connect(s, &TalvimarkSettings::changedConcentrationLowThresholdHistory, this, concentration)
      << connect(s, &TalvimarkSettings::changedConcentrationTopThresholdHistory, this, concentration)
      << connect(s, &TalvimarkSettings::changedConcentrationSmoothing, this, concentration)
      << connect(s, &TalvimarkSettings::changedConcentrationLimitTo100, this, concentration);
    // The filters follow their settings too, so that an edit takes effect on a running device.
    c << connect(s, &TalvimarkSettings::changedHPF, this, filters)
      << connect(s, &TalvimarkSettings::changedLPF, this, filters)
      << connect(s, &TalvimarkSettings::changedBSF, this, filters)
      << connect(s, &TalvimarkSettings::changedBSF2, this, filters)
      << connect(s, &TalvimarkSettings::changedHPFOrder, this, filters)
      << connect(s, &TalvimarkSettings::changedLPFOrder, this, filters);
    // Start-with-Windows is applied to the system immediately on each change.
    c << connect(s, &TalvimarkSettings::changedStartWithWindows, this,
                 [](bool on) { AutorunHelper::setThisAppInAutorunUsingExe(on); });
    // Re-emitted so that users of the model need not connect to the settings object.
    c << connect(s, &TalvimarkSettings::changedFavoriteDevice, this,
                 [this](const QString& name) { emit favoriteDeviceChanged(name); });
}

void TalvimarkModel::applyFilterSettings()
{
    // Read here in the model's thread and captured by value, so the engine threads never touch the
    // settings object.
    const int hpfOrder = m_settings->getHPFOrder(), lpfOrder = m_settings->getLPFOrder();
    const float lpf = m_settings->getLPF(), hpf = m_settings->getHPF(), bsf = m_settings->getBSF(),
                bsf2 = m_settings->getBSF2();
    for (int slot = 0; slot < m_engines.size(); ++slot)
        inEngine(slot, [=](DeredoCore* engine) {
            engine->setHPFOrder(hpfOrder, false);
            engine->setLPFOrder(lpfOrder, false);
            engine->setFilters(lpf, hpf, bsf, bsf2);
        });
}

void TalvimarkModel::applySpectrumSettings(int slot)
{
    // The settings are converted once, and the same values are posted to each selected slot.
    const float window = float(m_settings->getSpectrumWindowSizeSeconds());
    const float step = float(m_settings->getSpectrumWindowOverlapSeconds());
    const float hamming = float(m_settings->getSpectrumHammingWindowPercent());
    // slot < 0 selects every engine, otherwise only the one with that index. For example, a device
    // start on slot 1 reconfigures slot 1 alone.
    for (int k = 0; k < m_engines.size(); ++k)
        if (slot < 0 || slot == k)
            inEngine(k, [=](DeredoCore* engine) { engine->startSpectrumCalculation(window, step, hamming); });
}

void TalvimarkModel::applyMeditationSettings(int slot)
{
    // History lengths are floored at 10 and smoothing at 1. The longer history, doubled, is passed
    // as well: low 1000 and top 100 give 2000.
    const int low = std::max(m_settings->getMeditationLowThresholdHistory(), 10);
    const int top = std::max(m_settings->getMeditationTopThresholdHistory(), 10);
    const int smoothing = std::max(m_settings->getMeditationSmoothing(), 1);
    const bool limit = m_settings->getMeditationLimitTo100();
    const QString channels = m_settings->getMeditationChannels();
    for (int k = 0; k < m_engines.size(); ++k) {
        if (slot >= 0 && slot != k)
            continue;
        // Per-slot thresholds are stored under keys ending in slot+1, such as
        // MeditationTopThreshold1 for slot 0, and written back by onDataResult. A value that does
        // not convert yields 0.
        const float topThreshold =
            m_settings->getValue(QStringLiteral("MeditationTopThreshold%1").arg(k + 1)).toFloat();
        const float lowThreshold =
            m_settings->getValue(QStringLiteral("MeditationLowThreshold%1").arg(k + 1)).toFloat();
        inEngine(k, [=](DeredoCore* engine) {
            engine->startMetaIndexMetering(DeredoCore::Meditation, channels, lowThreshold, topThreshold, 0,
                                           45, 5, 80, 2 * std::max(low, top), low, top, smoothing, limit);
        });
    }
}

void TalvimarkModel::applyConcentrationSettings(int slot)
{
    // Same scheme as applyMeditationSettings, with the Concentration keys and index.
    const int low = std::max(m_settings->getConcentrationLowThresholdHistory(), 10);
    const int top = std::max(m_settings->getConcentrationTopThresholdHistory(), 10);
    const int smoothing = std::max(m_settings->getConcentrationSmoothing(), 1);
    const bool limit = m_settings->getConcentrationLimitTo100();
    const QString channels = m_settings->getConcentrationChannels();
    for (int k = 0; k < m_engines.size(); ++k) {
        if (slot >= 0 && slot != k)
            continue;
        const float topThreshold =
            m_settings->getValue(QStringLiteral("ConcentrationTopThreshold%1").arg(k + 1)).toFloat();
        const float lowThreshold =
            m_settings->getValue(QStringLiteral("ConcentrationLowThreshold%1").arg(k + 1)).toFloat();
        inEngine(k, [=](DeredoCore* engine) {
            engine->startMetaIndexMetering(DeredoCore::Concentration, channels, lowThreshold, topThreshold, 0,
                                           45, 5, 80, 2 * std::max(low, top), low, top, smoothing, limit);
        });
    }
}

void TalvimarkModel::applyVersionChange()
{
    const QString version = QCoreApplication::applicationVersion();
    // Nothing happens when the stored version matches the running one. Otherwise the block runs
    // once and ends by storing the new version.
    if (m_settings->getLastVersion() == version)
        return;
    // A concentration channel list left at F3,F4 is reset to its default on a version change.
    if (m_settings->getConcentrationChannels() == QLatin1String("F3,F4"))
        m_settings->resetConcentrationChannels();
    // A new version shows the equipment warning again, even if the user had dismissed it.
    m_settings->setShowEquipmentWarning(true);

    const TalvimarkSettings defaults; // no file: the built-in values
    QStringList keys;
    for (const char* key : RecommendedKeys) {
        const QString name = QLatin1String(key);
        const QVariant current = m_settings->getValue(name);
        const QVariant recommended = defaults.getValue(name);
        // Only keys whose stored value differs from the built-in one are offered, each listed as
        // name = current -> recommended.
        if (current != recommended) {
            keys << name;
            m_recommendedChanges << name + QStringLiteral(" = ") + current.toString() +
                                        QStringLiteral(" -> ") + recommended.toString();
        }
    }
    if (!keys.isEmpty()) {
        const QString title = QCoreApplication::translate("TalvimarkModel", "Рекомендованные настройки");
        const QString text =
            QCoreApplication::translate("TalvimarkModel", "Применить настройки, рекомендованные для версии") +
            QLatin1Char(' ') + version + QStringLiteral("?\n\n") +
            m_recommendedChanges.join(QLatin1Char('\n'));
        // Without an ask callback the answer counts as no, and the differences are only logged.
        const bool yes = m_options.ask && m_options.ask(title, text);
        if (yes) {
            // Defaults lie within each setting's bounds, and the store bounds what it is given.
            for (const QString& name : qAsConst(keys))
                m_settings->setValue(name, defaults.getValue(name));
        } else {
            GlobalConsole::writeLine(QStringLiteral("Recommended settings for version %1 not applied: %2")
                                         .arg(version, m_recommendedChanges.join(QStringLiteral("; "))));
        }
    }
    // Stored on either answer, so the offer is made once per version.
    m_settings->setLastVersion(version);
}

void TalvimarkModel::checkEquipment()
{
    // Skipped without system information, or once the user has turned the warning off.
    if (!m_options.systemInfo || !m_settings->getShowEquipmentWarning())
        return;
    const WindowsSystemInfo& info = *m_options.systemInfo;
    QString cache = m_options.benchmarkCacheFile;
    // The benchmark cache sits next to the settings file unless a start option names one.
    if (cache.isEmpty())
        cache = QFileInfo(m_settings->getFilepath())
                    .absoluteDir()
                    .filePath(QStringLiteral("MachineBenchmark.json"));
    MachineBenchmark benchmark(cache, QCoreApplication::applicationVersion());
    // The workload lives on this stack frame and is captured by reference, so run() must finish
    // before this function returns. The caller's callback may add further workloads.
    PipelineWorkload pipeline;
    benchmark.addWorkload(QStringLiteral("engine pipeline"), [&pipeline] { pipeline.runOneDeviceSecond(); });
    if (m_options.addBenchmarkWorkloads)
        m_options.addBenchmarkWorkloads(benchmark);
    const MachineBenchmark::Result measured = benchmark.run();
    // Only a valid measurement is published as the MeasuredDevices status.
    if (measured.valid)
        GlobalConsole::setStatus(QStringLiteral("MeasuredDevices"), QString::number(measured.devices));

    // Assessed from the processor and graphics indices, the measurement and the configured slot
    // count.
    const EquipmentCheck check =
        EquipmentCheck::assess(info.processorIndex(), info.graphicsIndex(), measured, m_slotCount);
    if (!check.anyInsufficient())
        return;
    auto say = [](const char* text) { return QCoreApplication::translate("TalvimarkModel", text); };
    QStringList lines{say("Equipment insufficient")};
    if (check.processorInsufficient)
        lines << say("The processor") + QLatin1Char(' ') + info.processorName() + QLatin1Char(' ') +
                     say("has benchmark index") + QLatin1Char(' ') + QString::number(info.processorIndex())
              << say("The least recommended benchmark index for CPUs is") + QStringLiteral(" 2000");
    if (check.graphicsInsufficient)
        lines << say("The graphics card") + QLatin1Char(' ') + info.graphicsName() + QLatin1Char(' ') +
                     say("has benchmark index") + QLatin1Char(' ') + QString::number(info.graphicsIndex())
              << say("The least recommended benchmark index for GPUs is") + QStringLiteral(" 920");
    // Reports the measured capacity against the slot count, for example 2 measured against 4
    // configured.
    if (check.measurementInsufficient)
        lines << say("This computer carries about %1 device(s) at 21 channels; %2 are configured.")
                     .arg(measured.devices)
                     .arg(m_slotCount);
    lines << say("User experience on this equipment can be compromised.")
          << say("We suggest to upgrade your equipment or use another computer.");
    m_equipmentWarning = lines.join(QLatin1Char('\n'));
    GlobalConsole::writeLine(m_equipmentWarning);
    // A warn callback returning true turns the warning off for later starts; without one, the
    // warning stays on.
    if (m_options.warn && m_options.warn(m_equipmentWarning))
        m_settings->setShowEquipmentWarning(false);
}

void TalvimarkModel::startSessionOptions()
{
    // Nothing to do without an engine; session options apply to slot 0 only.
    if (m_engines.isEmpty())
        return;
    if (!m_options.recordFolder.isEmpty()) {
        // Made absolute against the current directory and given a trailing slash before posting.
        const QString folder = withSlash(QDir(m_options.recordFolder).absolutePath());
        inEngine(0, [folder](DeredoCore* engine) { engine->setDataFolder(folder); });
        // Once the device runs (the first start only: a later restart is the user's business).
        *m_connections << connect(m_engines.first(), &DeredoCore::deviceStarted, this, [this] {
            // Guarded so that only the first device start of the session starts a record.
            if (m_sessionRecordStarted)
                return;
            m_sessionRecordStarted = true;
            inEngine(0, [](DeredoCore* engine) { engine->startRecord(QString(), true); });
        });
    }
}

void TalvimarkModel::onFirstEngineDeviceFound(const DeviceInfo& info)
{
    // Every device found on slot 0 is kept until the next search clears the list.
    m_found << info;
    emit foundDevicesChanged();
    favoriteDeviceTriggerAutoStart(info);

    // A demo starts the generator, an EDF replay the player, as soon as they are offered.
    if (m_sessionDeviceStarted || info.model != QLatin1String("Virtual"))
        return;
    // An EDF file takes precedence over demo mode: with both set, only a name containing EDF is
    // started, and with neither set, nothing is.
    const bool wanted = !m_options.edfFile.isEmpty() ? info.name.contains(QLatin1String("EDF"))
                        : m_options.demo             ? info.name.contains(QLatin1String("Generator"))
                                                     : false;
    if (!wanted)
        return;
    // Set before posting, so a second matching device found later is ignored.
    m_sessionDeviceStarted = true;
    GlobalConsole::writeLine(QStringLiteral("Starting ") + info.name);
    inEngine(0, [info](DeredoCore* engine) { engine->startDevice(info, {}, -1); });
}

void TalvimarkModel::onRecordStarted(int slot)
{
    // Guards against a signal delivered after finish() has emptied the lists.
    if (slot >= m_engines.size())
        return;
    // One timestamp serves all items, taken when the record start reaches the model.
    const QDateTime now = QDateTime::currentDateTime();
    QList<QPair<QString, QVariant>> items;
    for (const char* key :
         {"MeditationChannels", "MeditationTopThresholdHistory", "MeditationLowThresholdHistory",
          "MeditationSmoothing", "ConcentrationChannels", "ConcentrationTopThresholdHistory",
          "ConcentrationLowThresholdHistory", "ConcentrationSmoothing"})
        items.append({QLatin1String(key), m_settings->getValue(QLatin1String(key))});
    items.append({QStringLiteral("OS"), QSysInfo::prettyProductName() + QLatin1Char(' ') +
                                            QSysInfo::kernelType() + QLatin1Char(' ') +
                                            QSysInfo::kernelVersion()});
    items.append({QStringLiteral("Version"), QCoreApplication::applicationVersion()});
    // The user GUID is logged only when the user manager has one.
    const QString guid = m_userManager->guid();
    if (!guid.isEmpty())
        items.append({QStringLiteral("GUID"), guid});
    // The items are copied into the call, so the engine thread reads no settings.
    inEngine(slot, [items, now](DeredoCore* engine) {
        for (const auto& item : items)
            engine->addLogItem(item.second, item.first, now);
    });
}

void TalvimarkModel::onDataResult(int slot, const DeredoDataResult& result)
{
    // Out-of-range slots and results without a new spectrum do not count.
    if (slot >= m_resultCounters.size() || !result.newSpectrum)
        return;
    int& counter = m_resultCounters[slot];
    // Counting down from ResultsPerThresholdSave, the first 99 qualifying results return here. The
    // 100th brings the counter to 0, resets it and saves.
    if (--counter >= 1)
        return;
    counter = ResultsPerThresholdSave;
    const QString node = QString::number(slot + 1);
    // Thresholds are stored only when present and valid. The keys end in slot+1, and the apply
    // functions read them on that slot's next device start.
    if (result.meditationPresent && result.meditation.valid) {
        m_settings->setValue(QStringLiteral("MeditationLowThreshold") + node, result.meditation.low);
        m_settings->setValue(QStringLiteral("MeditationTopThreshold") + node, result.meditation.top);
    }
    if (result.concentrationPresent && result.concentration.valid) {
        m_settings->setValue(QStringLiteral("ConcentrationLowThreshold") + node, result.concentration.low);
        m_settings->setValue(QStringLiteral("ConcentrationTopThreshold") + node, result.concentration.top);
    }
}

// ---- favourite device ----

bool TalvimarkModel::isFavorite(const DeviceInfo& info) const
{
    const QString favorite = m_settings->getFavoriteDevice();
    // An empty favourite matches nothing; otherwise either the name or the serial number may
    // match.
    return !favorite.isEmpty() && (info.name == favorite || info.serialNumber == favorite);
}

void TalvimarkModel::favoriteDeviceTriggerAutoStart(DeviceInfo info)
{
    // Fires only while armed and disarms itself, so later finds of the device start no new
    // countdown until setFavoriteDevice arms it again.
    if (!isFavorite(info) || !m_autoStartArmed)
        return;
    m_autoStartArmed = false;
    // Created on first use as the model's child and reused for later countdowns.
    if (!m_countdownTimer) {
        m_countdownTimer = new NTimer(this);
        m_countdownTimer->setObjectName(QStringLiteral("FavoriteDeviceCountdown"));
        m_countdownTimer->setInterval(1000);
        connect(m_countdownTimer, &QTimer::timeout, this, &TalvimarkModel::onCountdownTick);
    }
    m_countdownDevice = info;
    // Starting at 5, the ticks emit 4, 3, 2, 1, 0, and the device starts on the fifth tick, about
    // five seconds after the find.
    m_countdown = CountdownSeconds;
    m_countdownTimer->start();
}

void TalvimarkModel::onCountdownTick()
{
    // Ticks arriving after a cancel (-1) or a finished countdown do nothing.
    if (m_countdown <= 0)
        return;
    --m_countdown;
    emit favoriteDeviceTimeout(m_countdown);
    if (m_countdown > 0)
        return;
    m_countdownTimer->stop();
    GlobalConsole::writeLine(QStringLiteral("Starting device ") + m_countdownDevice.name + QLatin1Char(' ') +
                             m_countdownDevice.model);
    // Copied, so the posted call does not read the member after a later countdown replaces it.
    const DeviceInfo info = m_countdownDevice;
    inEngine(0, [info](DeredoCore* engine) { engine->startDevice(info, {}, -1); });
}

void TalvimarkModel::cancelCountdown()
{
    // Only a running countdown is cancelled: the start it caused itself must not report -1.
    if (!m_countdownTimer || !m_countdownTimer->isActive())
        return;
    m_countdownTimer->stop();
    // -1 tells listeners the countdown was cancelled, as distinct from the 0 of a completed one.
    m_countdown = -1;
    emit favoriteDeviceTimeout(-1);
}

void TalvimarkModel::manualCancelFavoriteDeviceAutoStart()
{
    cancelCountdown();
}

QString TalvimarkModel::favoriteDevice() const
{
    return m_settings->getFavoriteDevice();
}

void TalvimarkModel::setFavoriteDevice(const QString& deviceName)
{
    // Command threads call this too: the work belongs to the model's thread.
    QMetaObject::invokeMethod(
        this,
        [this, deviceName] {
            // Choosing the current favourite again leaves a running countdown alone.
            if (deviceName == m_settings->getFavoriteDevice())
                return;
            cancelCountdown();
            m_settings->setFavoriteDevice(deviceName);
            // A newly chosen favourite that is already found (and not running) counts down as if
            // it had just been found: choosing it is asking for it.
            if (m_engines.isEmpty())
                return;
            const DeviceInfo current = m_engines.first()->getCurrentDevice();
            // A favourite already running on slot 0 needs no countdown.
            if (m_engines.first()->isDeviceStarted() && isFavorite(current))
                return;
            // Only the first matching found device counts down.
            for (const DeviceInfo& info : qAsConst(m_found))
                if (isFavorite(info)) {
                    m_autoStartArmed = true;
                    favoriteDeviceTriggerAutoStart(info);
                    break;
                }
        },
        Qt::AutoConnection);
}

// ---- access ----

DeredoCore* TalvimarkModel::engineAt(int slot) const
{
    // Returns nullptr outside the current list, including after finish().
    std::lock_guard<std::mutex> lock(m_listMutex);
    return slot >= 0 && slot < m_engines.size() ? m_engines.at(slot) : nullptr;
}

int TalvimarkModel::engineCount() const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return m_engines.size();
}

DeredoCore* TalvimarkModel::engine(int index) const
{
    return engineAt(index);
}

// A null engine counts as not started.
bool TalvimarkModel::isDeviceStarted(DeredoCore* core) const
{
    return core && core->isDeviceStarted();
}

bool TalvimarkModel::isDataGrabMode(DeredoCore* core) const
{
    return core && core->isDataGrabModeEnabled();
}

TalvimarkSettings* TalvimarkModel::settings() const
{
    return m_settings;
}

VirtualDevicesSettings* TalvimarkModel::virtualDeviceSettings() const
{
    return m_virtualSettings;
}

QString TalvimarkModel::recordsFolder() const
{
    return m_recordsFolder;
}

int TalvimarkModel::apiPort() const
{
    return m_apiPort;
}

void TalvimarkModel::startDeviceSearch(int index)
{
    // Command threads call this too: the call is posted from the model's thread.
    QMetaObject::invokeMethod(
        this, [this, index] { inEngine(index, [](DeredoCore* engine) { engine->startDeviceSearch(); }); },
        Qt::AutoConnection);
}

Portal* TalvimarkModel::portal(int index) const
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return index >= 0 && index < m_portals.size() ? m_portals.at(index) : nullptr;
}

UserManager* TalvimarkModel::userManager() const
{
    return m_userManager;
}

HTWSServer* TalvimarkModel::dataServer() const
{
    return m_server;
}

// ---- shutdown ----

void TalvimarkModel::finish()
{
    // Stopped first, so no countdown tick posts a device start during teardown.
    if (m_countdownTimer)
        m_countdownTimer->stop();
    // The server first: its commands reach the engines, which are about to go.
    delete m_server.data();
    // Dropping the model's connections stops engine signals from reaching its handlers while the
    // engines go.
    m_connections->clear();

    QList<DeredoCore*> engines;
    QList<QThread*> threads;
    QList<EngineCalls*> calls;
    // Each list is taken whole, so the model's own lists read as empty during teardown.
    calls.swap(m_calls);
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        engines.swap(m_engines);
        threads.swap(m_threads);
        m_portals.clear();
        m_resultCounters.clear();
    }
    // Index k pairs each engine with its thread and queue, since createEngine appended them
    // together.
    for (int k = 0; k < engines.size(); ++k) {
        DeredoCore* engine = engines.at(k);
        QThread* thread = threads.at(k);
        if (thread->isRunning()) {
            // Waiting: the record's files are complete and the device is released before the
            // engine goes. Each step in the engine's own thread.
            calls.at(k)->callAndWait([](DeredoCore* e) {
                e->stopRecord();
                e->stopDevice();
            });
            // Deleted by a call in its own thread, which must still be running for callAndWait to
            // return.
            calls.at(k)->callAndWait([](DeredoCore* e) { delete e; });
        } else {
            delete engine; // its thread never ran or already ended: nothing runs in it
        }
        // The thread's event loop ends only after the engine is gone. wait() then allows the queue
        // and the thread to be deleted from here.
        thread->quit();
        thread->wait();
        delete calls.at(k);
        delete thread;
    }
    // A repeated call, such as the destructor's after an explicit finish(), finds empty lists and
    // emits nothing.
    if (!engines.isEmpty())
        emit finished();
}
