// Device lifecycle of the engine: search, the virtual devices, start, stop and reconnect.
#include "core/deredocore.h"

#include "core/devicecatalog.h"
#include "core/record/recordsession.h"
#include "core/sources/edfvirtualdevice.h"
#include "devices/abstractdevice.h"
#include "devices/ble/blediscoveryagent.h"
#include "devices/ble/bletransport.h"
#include "devices/ble/cinchwavedevice.h"
#include "devices/ble/talvimarkdevice.h"
#include "devices/generatorvirtualdevice.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QBluetoothDeviceInfo>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Filled during static initialization from the catalog's allowed name prefixes.
const QStringList DeredoCore::ALLOWED_DEVICES = DeviceCatalog::allowedPrefixes();

namespace {
// A search that ends at once (no adapter, simulated peripherals) is not restarted sooner than
// this while a lost device is looked for, so that the reconnect loop does not spin.
constexpr int kMinSearchSpacingMs = 1000;

// Wall-clock milliseconds. Used for the spacing between searches and for the link statistics.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

// The registrations let these types travel through queued signal connections, as the device
// handlers and queued invocations below do.
DeredoCore::DeredoCore(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<DeredoDataResult>("DeredoDataResult");
    qRegisterMetaType<LinkStatistics>("LinkStatistics");
    qRegisterMetaType<QVector<QVector<float>>>("QVector<QVector<float>>");
    qRegisterMetaType<QList<double>>("QList<double>");
    registerMontageChannelMetaTypes();
    setUpRecording();
}

// Recording is stopped first. The device connections are dropped and m_device is cleared before
// the device is stopped, so signals that still arrive fail the device == m_device checks.
DeredoCore::~DeredoCore()
{
    stopRecord();
    m_deviceConnections.clear();
    m_settingsConnection.clear();
    if (m_device) {
        AbstractDevice* device = m_device;
        m_device = nullptr;
        device->stop();
        device->close();
    }
}

QString DeredoCore::engineName() const
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

void DeredoCore::setEngineName(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_name = name;
}

// Replacing the transport discards the current discovery agent. The next search then creates a new
// one from this transport in ensureDiscoveryAgent.
void DeredoCore::setBleTransport(BleTransport* transport, const CinchwaveKeys& keys)
{
    if (m_agent) {
        m_agent->stop();
        m_agent->deleteLater();
        m_agent = nullptr;
    }
    m_transport = transport;
    m_keys = keys;
}

// While stopAndCloseDevice is inside device->stop(), commands reached through its nested event
// loop are stored instead of running inside the stop. Returns true when the command was stored,
// and the caller must then return at once.
bool DeredoCore::deferWhileStopping(std::function<void()> command)
{
    if (m_stopDepth == 0)
        return false;
    m_deferred.append(std::move(command));
    return true;
}

void DeredoCore::stopAndCloseDevice(AbstractDevice* device)
{
    // The device may be deleted during the nested event loop, so close runs only when the QPointer
    // still holds it. The depth counter lets nested stops defer until the outermost one ends.
    QPointer<AbstractDevice> guard(device);
    ++m_stopDepth;
    device->stop(); // may wait in a nested event loop
    if (guard)
        guard->close();
    --m_stopDepth;
    if (m_stopDepth == 0 && !m_deferred.isEmpty()) {
        // The list is moved out before anything runs, so commands deferred again later start a
        // fresh list. Queued invocation runs them only after the current call stack has unwound.
        const QList<std::function<void()>> commands = std::move(m_deferred);
        m_deferred.clear();
        // After the command that stopped the device has finished, in the order they came.
        for (const auto& command : commands)
            QMetaObject::invokeMethod(this, command, Qt::QueuedConnection);
    }
}

// ---- search ----

bool DeredoCore::startDeviceSearch()
{
    if (deferWhileStopping([this] { startDeviceSearch(); }))
        return true;
    qInfo().noquote() << engineName() << "START DEVICE SEARCH"
                      << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    // The search begins by stopping any running device, which also clears the reconnect target;
    // searchFor sets the target again afterwards.
    stopDevice();
    if (m_stopDepth > 0)
        return true;
    m_searching = true;
    // onSearchEnded measures from this time to space out reconnect searches.
    m_lastSearchStart = nowMs();
    emit deviceSearchStarted();
    clearFoundDevices();
    // Virtual devices are offered at the start of every search, even when no Bluetooth transport
    // exists.
    offerVirtualDevices();

    if (!m_transport) {
        m_searching = false;
        emit deviceSearchFinished();
        return true;
    }
    ensureDiscoveryAgent();
    if (m_agent->isActive()) {
        // m_restartingAgent is set around the stop so the canceled handler ignores the cancel that
        // belongs to the previous search.
        m_restartingAgent = true;
        m_agent->stop();
        m_restartingAgent = false;
    }
    if (m_transport->isAdapterValid() && m_transport->powerOnAdapter()) {
        m_agent->start();
        return true;
    }
    qDebug() << "No local BLE device";
    qDebug() << "NO BLE!";
    // Without a valid, powered adapter the search ends at once. onSearchEnded may still schedule
    // another attempt when a device is being reconnected.
    onSearchEnded();
    return true;
}

void DeredoCore::ensureDiscoveryAgent()
{
    if (m_agent)
        return;
    // Created only once and owned by this object. setBleTransport is the only code that discards
    // it.
    m_agent = m_transport->createDiscoveryAgent(this);
    // The agent lives in this thread, so its signals arrive directly and in order.
    connect(m_agent, &BleDiscoveryAgent::deviceDiscovered, this, &DeredoCore::onBluetoothDiscovered);
    connect(m_agent, &BleDiscoveryAgent::finished, this, &DeredoCore::onSearchEnded);
    connect(m_agent, &BleDiscoveryAgent::error, this, [this](const QString& message) {
        qDebug().noquote() << engineName() << "Bluetooth search failed:" << message;
        onSearchEnded();
    });
    connect(m_agent, &BleDiscoveryAgent::canceled, this, [this] {
        // A stack that reports the cancel of the previous search late must not end the new one.
        if (m_restartingAgent || m_agent->isActive())
            return;
        m_searching = false;
        emit deviceSearchFinished();
    });
}

void DeredoCore::onSearchEnded()
{
    m_searching = false;
    emit deviceSearchFinished();
    if (m_reconnectTarget.isEmpty())
        return;
    // For example, a search that started 300 ms ago waits 700 ms before the next one; one that
    // started 1500 ms ago is repeated at once (wait 0).
    const qint64 wait = std::max<qint64>(0, kMinSearchSpacingMs - (nowMs() - m_lastSearchStart));
    const QString target = m_reconnectTarget;
    // The target is captured so the timer can tell whether the same device is still being looked
    // for when it fires.
    QTimer::singleShot(int(wait), this, [this, target] {
        // Only while that device is still looked for (a start or a stop clears the target).
        if (m_reconnectTarget == target && !m_searching)
            searchFor(target);
    });
}

void DeredoCore::stopDeviceSearch()
{
    m_searching = false;
    if (m_agent && m_agent->isActive()) {
        m_restartingAgent = true;
        m_agent->stop();
        m_restartingAgent = false;
    }
    emit deviceSearchFinished();
}

// Device objects from the last search are deleted, except the generator and the running device,
// which both stay alive. The name map is cleared in full, and offerVirtualDevices adds the
// generator back.
void DeredoCore::clearFoundDevices()
{
    for (AbstractDevice* device : qAsConst(m_devices))
        if (device != m_generator && device != m_device)
            device->deleteLater();
    m_devices.clear();
    QMutexLocker lock(&m_mutex);
    m_found.clear();
}

// The found list is changed under the mutex, and the signal is emitted after the lock is released.
void DeredoCore::addFound(const DeviceInfo& info)
{
    {
        QMutexLocker lock(&m_mutex);
        m_found.append(info);
    }
    emit deviceFound(info);
}

void DeredoCore::offerVirtualDevices()
{
    if (!m_virtualSettings || !m_virtualSettings->getIsEnabled())
        return;
    QStringList names;
    // Generator channel names come from a comma-separated setting with blank entries dropped, so
    // "Fp1, ,Fp2" gives 2 channels.
    for (const QString& part : m_virtualSettings->getGeneratorChannelNames().split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    if (!names.isEmpty()) {
        // One generator is created and then reused by every later search.
        if (!m_generator)
            m_generator = new GeneratorVirtualDevice(this);
        m_generator->setSettings(m_virtualSettings.data());
        m_devices.insert(m_generator->name(), m_generator);
        DeviceInfo info(m_generator->name(), QStringLiteral("Virtual"));
        info.secondName = info.name;
        info.serialNumber = info.name;
        info.maxChannels = names.size();
        info.channelCount = names.size();
        info.preferredChannelCount = names.size();
        addFound(info);
    }

    const QString path = m_virtualSettings->getEDFPath();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // A new player is created for each search; clearFoundDevices deletes it on the next search
        // unless it is running.
        auto* player = new EDFVirtualDevice(this);
        player->setPath(path);
        if (player->channelCount() < 1) {
            delete player; // a file without channels is not offered
            return;
        }
        m_devices.insert(player->name(), player);
        DeviceInfo info(player->name(), QStringLiteral("Virtual"));
        info.secondName = info.name;
        info.serialNumber = info.name;
        info.battery = -1;
        info.maxChannels = player->channelCount();
        info.channelCount = player->channelCount();
        info.preferredChannelCount = player->channelCount();
        info.extra = player->channelNames();
        addFound(info);
    }
}

// Names the catalog does not allow are ignored. A name already seen reuses its object, belt names
// get a CinchwaveDevice and all others a TalvimarkDevice.
void DeredoCore::onBluetoothDiscovered(const QBluetoothDeviceInfo& btInfo)
{
    const QString name = btInfo.name();
    if (!DeviceCatalog::isAllowedName(name))
        return;
    AbstractDevice* device = nullptr;
    if (m_devices.contains(name)) {
        device = m_devices.value(name); // reported twice by the same search
    } else if (DeviceCatalog::isBeltName(name)) {
        device = new CinchwaveDevice(btInfo, m_transport, m_keys, this);
    } else {
        device = new TalvimarkDevice(btInfo, m_transport, this);
    }
    m_devices.insert(device->name(), device);
    const DeviceInfo info = DeviceCatalog::bluetoothInfo(device->name(), device->channelCount());
    addFound(info);
    // When the discovered device is the one being reconnected, it is restarted with the saved
    // montage and channel count, queued so the start runs after this discovery handler returns.
    if (!m_reconnectTarget.isEmpty() && m_reconnectTarget == device->name()) {
        qInfo().noquote() << "RESTART DEVICE " + device->name();
        const QList<MontageChannel> montage = m_reconnectMontage;
        const int channels = m_reconnectChannels;
        QMetaObject::invokeMethod(
            this, [this, info, montage, channels] { startDevice(info, montage, channels); },
            Qt::QueuedConnection);
    }
}

// ---- start and stop ----

bool DeredoCore::startDevice(DeviceInfo info, QList<MontageChannel> montage, int channelCount)
{
    if (deferWhileStopping([this, info, montage, channelCount] { startDevice(info, montage, channelCount); }))
        return true;
    // Clearing the target makes any pending reconnect timer do nothing.
    m_reconnectTarget.clear();
    // A second start for the device that is already being started is refused.
    if (!m_startingName.isEmpty() && info.name == m_startingName) {
        qInfo().noquote() << engineName() << "ALREADY CONNECTING TO THIS DEVICE" << info.name;
        return false;
    }

    m_deviceConnections.clear();
    if (m_device) {
        // m_device is cleared before the old device is stopped, so its late queued signals are
        // ignored.
        AbstractDevice* old = m_device;
        m_device = nullptr;
        m_deviceStarted = false;
        {
            QMutexLocker lock(&m_mutex);
            m_currentInfo = DeviceInfo();
        }
        stopAndCloseDevice(old);
        emit deviceStopped();
    }

    qInfo().noquote() << engineName() << "START DEVICE" << info.name << "channels" << channelCount;
    m_startingName = info.name;
    emit deviceStarting();

    // A negative count means the device's preferred count. A Bluetooth device is held to its
    // listed modes: with modes 8 and 16, a request for 12 becomes 16, the last (largest) key.
    int count = channelCount < 0 ? info.preferredChannelCount : channelCount;
    QStringList names;
    float rate = 0.0f;
    AbstractDevice* device = m_devices.value(info.name, nullptr);
    const bool isVirtual = info.model == QLatin1String("Virtual");
    if (isVirtual) {
        if (device) {
            names = device->channelNames();
            rate = device->samplingRate();
            count = names.size();
        }
    } else {
        if (!info.channelModes.isEmpty() && !info.channelModes.contains(count))
            count = info.channelModes.lastKey();
        // The rate comes from the mode table; the device object's own rate is the fallback.
        rate = info.channelModes.value(count, device ? device->samplingRate() : 0.0f);
        names = DeviceCatalog::channelNames(info.name, count);
    }
    if (!device || names.isEmpty() || rate <= 0.0f) {
        // Nothing to open: the description names no device of this search, or no channels.
        qInfo().noquote() << engineName() << "NO SUCH DEVICE" << info.name;
        m_startingName.clear();
        return false;
    }

    // An empty montage is replaced by the catalog default, built from the engine's current filter
    // settings.
    if (montage.isEmpty()) {
        montage = DeviceCatalog::defaultMontage(info.name, names, m_lpf, m_hpf, m_bsf, m_bsf2, m_lpfOrder,
                                                m_hpfOrder);
    }
    // Kept so a reconnect after a lost link restarts with the same montage and channel count.
    m_reconnectMontage = montage;
    m_reconnectChannels = count;
    {
        QMutexLocker lock(&m_mutex);
        m_montage = montage;
        m_channelCount = names.size();
        m_rate = rate;
        info.channelCount = names.size();
        m_currentInfo = info;
        m_link.reset(nowMs());
        // Rebuilt under the same lock that guards the montage, channel count and rate it is built
        // from.
        rebuildLocked(false);
    }
    refreshAlgorithmChannels();
    emit dataRecreated();

    // Set before connectDevice so the handlers' device == m_device checks pass from the first
    // signal on.
    m_device = device;
    connectDevice(device, info);
    // A virtual device is reported started as soon as it opens, with no battery level (-1), and
    // the search is stopped. A Bluetooth device is reported started by its connected signal.
    if (isVirtual) {
        device->open();
        {
            QMutexLocker lock(&m_mutex);
            m_currentInfo.battery = -1;
        }
        stopDeviceSearch();
        emit deviceStarted();
        emit deviceStartedInfo(getCurrentDevice());
        emit deviceBatteryLevelUpdated(-1);
    } else {
        device->open();
        device->start(int(rate));
    }
    return true;
}

void DeredoCore::connectDevice(AbstractDevice* device, const DeviceInfo& info)
{
    const QString name = info.name;
    m_deviceConnections << connect(
        device, &AbstractDevice::dataReady, this,
        [this, device](const QVector<QVector<float>>& block) {
            // Blocks still queued from a device that has since been replaced or stopped are
            // dropped.
            if (device != m_device)
                return; // delivered after the device was replaced
            // Set by the first block, and again by every later one.
            m_deviceStarted = true;
            addDataChannelWise(block);
        },
        Qt::QueuedConnection);
    // A virtual device is reported started when it is opened; its first block must not report
    // it again.
    const bool isVirtual = info.model == QLatin1String("Virtual");
    m_deviceConnections << connect(
        device, &AbstractDevice::connected, this,
        [this, device, isVirtual] {
            if (device != m_device || isVirtual)
                return;
            if (m_agent && m_agent->isActive())
                m_agent->stop();
            if (isRecording() && isRecordPaused())
                continueRecord(QStringLiteral("Device reconnect"));
            emit deviceStarted();
        },
        Qt::QueuedConnection);
    // A direct connection: the handler runs in the emitting thread, which is why the battery level
    // is written under the mutex.
    m_deviceConnections << connect(
        device, &AbstractDevice::batteryLevelUpdated, this,
        [this](int level) {
            {
                QMutexLocker lock(&m_mutex);
                m_currentInfo.battery = level;
            }
            emit deviceBatteryLevelUpdated(level);
        },
        Qt::DirectConnection);
    m_deviceConnections << connect(device, &AbstractDevice::impedanceFetched, this,
                                   &DeredoCore::newImpedances, Qt::QueuedConnection);
    m_deviceConnections << connect(
        device, &AbstractDevice::disconnected, this,
        [this, device, name] {
            if (device != m_device)
                return;
            // A lost link pauses the record and searches for the same name. On reconnect, the
            // connected handler resumes the paused record.
            m_record->pauseRecord(QStringLiteral("Device lost"));
            reconnectToDevice(name);
        },
        Qt::QueuedConnection);
    // Queued like the blocks, so a gap is counted and annotated before the block after it.
    m_deviceConnections << connect(
        device, &AbstractDevice::packetsLost, this,
        [this, device](int count) {
            if (device == m_device)
                onPacketsLost(count);
        },
        Qt::QueuedConnection);
    m_deviceConnections << connect(
        device, &AbstractDevice::wrongDataRate, this,
        [this, device, name] {
            if (device == m_device)
                reconnectToDevice(name);
        },
        Qt::QueuedConnection);
}

bool DeredoCore::startDeviceBySerialNumber(QString serial, QList<MontageChannel> montage)
{
    Q_UNUSED(serial)
    Q_UNUSED(montage)
    qDebug() << "not impl";
    return false;
}

// Channel names are generated as Ch1 to ChN.
bool DeredoCore::createDevice(int channels, float frequency)
{
    QStringList names;
    for (int i = 0; i < channels; ++i)
        names << QStringLiteral("Ch%1").arg(i + 1);
    return createDevice(names, frequency);
}

// A frequency of zero is accepted; a negative, NaN or infinite one is refused. The !(f >= 0) test
// rejects NaN.
bool DeredoCore::createDevice(QStringList channelNames, float frequency)
{
    // A device without an object: blocks arrive through addDataChannelWise / addData.
    if (channelNames.isEmpty() || !(frequency >= 0.0f) || !std::isfinite(frequency))
        return false;
    stopDevice();
    DeviceInfo info(QStringLiteral("External"), QStringLiteral("External"));
    info.secondName = info.name;
    info.serialNumber = info.name;
    info.maxChannels = info.channelCount = info.preferredChannelCount = channelNames.size();
    const QList<MontageChannel> montage = DeviceCatalog::defaultMontage(
        info.name, channelNames, m_lpf, m_hpf, m_bsf, m_bsf2, m_lpfOrder, m_hpfOrder);
    {
        QMutexLocker lock(&m_mutex);
        m_montage = montage;
        m_channelCount = channelNames.size();
        m_rate = frequency;
        m_currentInfo = info;
        m_link.reset(nowMs());
        rebuildLocked(false);
    }
    refreshAlgorithmChannels();
    // There is no device object; setting m_deviceStarted makes stopDevice still treat this as a
    // device to stop.
    m_deviceStarted = true;
    emit dataRecreated();
    emit deviceStarted();
    emit deviceStartedInfo(info);
    return true;
}

void DeredoCore::stopDevice()
{
    if (deferWhileStopping([this] { stopDevice(); }))
        return;
    m_deviceConnections.clear();
    m_reconnectTarget.clear();
    // When no device object exists and none was started, only the bookkeeping is cleared and
    // deviceStopped is not emitted.
    const bool hadDevice = m_device || m_deviceStarted;
    AbstractDevice* device = m_device;
    m_device = nullptr;
    m_deviceStarted = false;
    m_startingName.clear();
    if (!hadDevice)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_currentInfo = DeviceInfo();
        m_rate = 0.0f;
        m_channelCount = 0;
        m_montage.clear();
        // The data path and the spectrum are emptied to no channels and a zero rate.
        m_data.configure({}, 0, 0.0f);
        m_spectrum.rebuild({}, 0.0f);
    }
    if (device)
        stopAndCloseDevice(device);
    emit deviceStopped();
}

// Queued, so the search starts only after the disconnect or rate handler that asked for it has
// returned.
void DeredoCore::reconnectToDevice(QString name)
{
    QMetaObject::invokeMethod(
        this, [this, name] { searchFor(name); }, Qt::QueuedConnection);
}

void DeredoCore::searchFor(const QString& name)
{
    // The saved montage and channel count are copied before the search and restored after it.
    const QList<MontageChannel> montage = m_reconnectMontage;
    const int channels = m_reconnectChannels;
    startDeviceSearch();
    // The search stopped the device and cleared the target; the restart uses the montage the
    // device ran with, so that the channels of an open record stay the same.
    m_reconnectTarget = name;
    m_reconnectMontage = montage;
    m_reconnectChannels = channels;
}

void DeredoCore::setVirtualDeviceSettings(VirtualDevicesSettings* settings)
{
    m_settingsConnection.clear();
    m_virtualSettings = settings;
    if (!settings)
        return;
    // Settings changes reach the generator queued, and only after a generator exists.
    m_settingsConnection << connect(
        settings, &NTSettings::propertyChanged, this,
        [this] {
            if (m_generator && m_virtualSettings)
                m_generator->setSettings(m_virtualSettings.data());
        },
        Qt::QueuedConnection);
    if (m_generator)
        m_generator->setSettings(settings);
}

// ---- snapshots ----

QList<DeviceInfo> DeredoCore::getFoundDevices() const
{
    QMutexLocker lock(&m_mutex);
    return m_found;
}

int DeredoCore::getDeviceCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_found.size();
}

DeviceInfo DeredoCore::getCurrentDevice() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentInfo;
}

float DeredoCore::getCurrentDeviceFrequency() const
{
    QMutexLocker lock(&m_mutex);
    return m_rate;
}

LinkStatistics DeredoCore::linkStatistics() const
{
    QMutexLocker lock(&m_mutex);
    return m_link.snapshot(nowMs());
}

// Read without the mutex, unlike the snapshots above.
QList<AbstractDevice*> DeredoCore::getDeviceList() const
{
    return m_devices.values();
}
