/*
 * Builds a model over real DeredoCore engines for command-server tests, with settings files inside
 * a temporary folder. Each engine gets its own VirtualDevicesSettings file, a search counter, and
 * a QThread it is moved into. Work for an engine is posted through EngineTask. runInEngine blocks
 * on a promise until that work has run or a timeout passes, and the destructor, stopDevice and
 * startGenerator all go through it. engine() and generatorSettings() return null outside the valid
 * index range, and the methods built on them then do nothing, return false or return 0.
 */
#include "testmodel.h"

#include "api/commands/enginetask.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <future>

// Delegates to the list constructor with a single default Generator.
TestModel::TestModel(QObject* parent) : TestModel(QList<Generator>{Generator()}, parent) {}

TestModel::TestModel(const QList<Generator>& engines, QObject* parent)
    : QObject(parent),
      m_settings(std::make_unique<TalvimarkSettings>(m_dir.filePath(QStringLiteral("Settings.xml"))))
{
    // Creates the records subfolder so recordsFolder() names an existing directory.
    QDir(m_dir.path()).mkpath(QStringLiteral("records"));
    for (int i = 0; i < engines.size(); ++i) {
        const Generator& g = engines.at(i);
        Node node;
        // File names count from 1, so the first engine uses VirtualDevices1.xml.
        node.generator = std::make_unique<VirtualDevicesSettings>(
            m_dir.filePath(QStringLiteral("VirtualDevices%1.xml").arg(i + 1)));
        node.generator->setIsEnabled(true);
        node.generator->setGeneratorChannelNames(g.channels);
        node.generator->setGeneratorSamplingRate(g.rate);
        node.generator->setGeneratorBaseFrequency(g.frequency);
        node.generator->setGeneratorAmplitude(g.amplitude);
        node.generator->setGeneratorFrequencyIncrement(0.0f);
        node.generator->setSignalType(g.type);
        // The counter sits on the heap because std::atomic cannot be moved, while Node is moved
        // into m_nodes.
        node.searches = std::make_unique<std::atomic<int>>(0);
        // Raw pointer with no parent; it is deleted by the destructor inside its own thread.
        node.engine = new DeredoCore();
        node.engine->setEngineName(QStringLiteral("C%1").arg(i + 1));
        node.engine->setVirtualDeviceSettings(node.generator.get());
        node.thread = new QThread(this);
        node.thread->setObjectName(node.engine->engineName());
        node.engine->moveToThread(node.thread);
        node.thread->start();
        m_nodes.push_back(std::move(node));
    }
}

TestModel::~TestModel()
{
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        // The engine ends in its own thread, where its device and timers live.
        runInEngine(i, [](DeredoCore* engine) {
            engine->stopDevice();
            delete engine;
        });
        m_nodes[size_t(i)].thread->quit();
        m_nodes[size_t(i)].thread->wait();
    }
}

int TestModel::engineCount() const
{
    return int(m_nodes.size());
}

DeredoCore* TestModel::engine(int index) const
{
    return index >= 0 && index < int(m_nodes.size()) ? m_nodes[size_t(index)].engine : nullptr;
}

bool TestModel::isDeviceStarted(DeredoCore* core) const
{
    return core && core->isDeviceStarted();
}

bool TestModel::isDataGrabMode(DeredoCore* core) const
{
    return core && core->isDataGrabModeEnabled();
}

TalvimarkSettings* TestModel::settings() const
{
    return m_settings.get();
}

VirtualDevicesSettings* TestModel::virtualDeviceSettings() const
{
    return generatorSettings(0);
}

QString TestModel::recordsFolder() const
{
    return m_dir.filePath(QStringLiteral("records")) + QLatin1Char('/');
}

int TestModel::apiPort() const
{
    return m_apiPort;
}

void TestModel::startDeviceSearch(int index)
{
    DeredoCore* core = engine(index);
    if (!core)
        return;
    // Counted before the task is posted, so searchRequests reflects the request even before the
    // engine thread has run it.
    ++*m_nodes[size_t(index)].searches;
    EngineTask::post(core, [](DeredoCore* e) { e->startDeviceSearch(); });
}

QString TestModel::favoriteDevice() const
{
    return m_settings->getFavoriteDevice();
}

void TestModel::setFavoriteDevice(const QString& deviceName)
{
    m_settings->setFavoriteDevice(deviceName);
}

Portal* TestModel::portal(int) const
{
    return nullptr;
}

UserManager* TestModel::userManager() const
{
    return nullptr;
}

VirtualDevicesSettings* TestModel::generatorSettings(int index) const
{
    return index >= 0 && index < int(m_nodes.size()) ? m_nodes[size_t(index)].generator.get() : nullptr;
}

bool TestModel::runInEngine(int index, const std::function<void(DeredoCore*)>& work, int timeoutMs)
{
    DeredoCore* core = engine(index);
    if (!core)
        return false;
    // Held by shared_ptr so the posted task keeps the promise alive even if the wait below times
    // out and this frame returns first.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    EngineTask::post(core, [work, done](DeredoCore* e) {
        work(e);
        done->set_value();
    });
    // True only if the work finished within timeoutMs. On a timeout the task is still queued and
    // may run later.
    return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

bool TestModel::startGenerator(int index, int timeoutMs)
{
    // Channel names are read in the calling thread and copied into the task, which then passes
    // them to both meterings.
    const QString channels =
        generatorSettings(index) ? generatorSettings(index)->getGeneratorChannelNames() : QString();
    const bool posted = runInEngine(index, [channels](DeredoCore* e) {
        e->startDeviceSearch();
        for (const DeviceInfo& info : e->getFoundDevices()) {
            // Starts the first found device whose model is "Virtual" and whose name contains
            // "Generator". If none matches, nothing starts and the wait below returns false.
            if (info.model == QLatin1String("Virtual") && info.name.contains(QLatin1String("Generator"))) {
                e->startDevice(info, {}, -1);
                break;
            }
        }
        e->startSpectrumCalculation(spectrumWindowSeconds, spectrumStepSeconds, 50.0f);
        e->startMetaIndexMetering(DeredoCore::Meditation, channels, 0, 100, 0, 45, 5, 80, 2000, 1000, 100, 16,
                                  true);
        e->startMetaIndexMetering(DeredoCore::Concentration, channels, 0, 100, 0, 45, 5, 80, 2000, 1000, 100,
                                  16, true);
    });
    // Polls isDeviceStarted from the test thread until it is true or timeoutMs passes.
    return posted && QTest::qWaitFor([&] { return engine(index)->isDeviceStarted(); }, timeoutMs);
}

bool TestModel::stopDevice(int index)
{
    return runInEngine(index, [](DeredoCore* e) { e->stopDevice(); });
}

int TestModel::searchRequests(int index) const
{
    // Returns 0 for an index outside the engines.
    return index >= 0 && index < int(m_nodes.size()) ? m_nodes[size_t(index)].searches->load() : 0;
}
