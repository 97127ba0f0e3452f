/*
 * Drives one remote Bluetooth LE device for the device base class. The constructor registers the
 * types passed by queued signals, ties the rate counter's clock to the transport's time source and
 * wires the controller. Once connected, the controller discovers services; the battery service is
 * read here, and every other service goes to the subclass's parseDiscoveredService. The watchdog
 * started by watchConnection queues stop() after a stall and otherwise calls the subclass hook and
 * reads the battery periodically.
 */
#include "devices/ble/abstractbledevice.h"

#include "devices/ble/blecontroller.h"
#include "devices/ble/bleservice.h"
#include "devices/ble/bletimer.h"
#include "devices/ble/bletimesource.h"
#include "devices/ble/bletransport.h"

#include <QDebug>
#include <QMetaEnum>

AbstractBleDevice::AbstractBleDevice(const QBluetoothDeviceInfo& info, BleTransport* transport,
                                     QObject* parent)
    : AbstractDevice(parent), m_time(transport->timeSource()), m_info(info)
{
    // Runs once per process through the static initializer. These types travel as arguments of
    // queued signal connections, which need them registered.
    static const bool registered = [] {
        qRegisterMetaType<QLowEnergyController::Error>("QLowEnergyController::Error");
        qRegisterMetaType<QLowEnergyService::ServiceState>("QLowEnergyService::ServiceState");
        qRegisterMetaType<BleCharacteristic>("BleCharacteristic");
        qRegisterMetaType<BleDescriptor>("BleDescriptor");
        return true;
    }();
    Q_UNUSED(registered)

    setName(info.name());
    // Guarded pointer: once the time source is destroyed, the clock reads 0 instead of touching
    // it.
    QPointer<BleTimeSource> time(m_time);
    counter()->setClock([time]() -> qint64 { return time ? time->now() : 0; });

    m_controller = transport->createController(info, this);
    connections() << connect(m_controller, &BleController::discoveryFinished, this,
                             &AbstractBleDevice::onDiscoveryFinished);
    connections() << connect(m_controller, &BleController::error, this,
                             &AbstractBleDevice::onControllerError);
    // The controller starts its own service discovery as soon as it connects; its
    // discoveryFinished then reaches onDiscoveryFinished.
    connections() << connect(m_controller, &BleController::connected, m_controller,
                             &BleController::discoverServices);
    connections() << connect(m_controller, &BleController::disconnected, this,
                             &AbstractBleDevice::onDisconnected);
}

AbstractBleDevice::~AbstractBleDevice()
{
    connections().clear();
    if (m_watchdog)
        m_watchdog->stop();
}

QBluetoothUuid AbstractBleDevice::batteryServiceUuid()
{
    return QBluetoothUuid(QBluetoothUuid::BatteryService);
}

QBluetoothUuid AbstractBleDevice::batteryLevelUuid()
{
    return QBluetoothUuid(QBluetoothUuid::BatteryLevel);
}

QBluetoothUuid AbstractBleDevice::clientConfigurationUuid()
{
    return QBluetoothUuid(QBluetoothUuid::ClientCharacteristicConfiguration);
}

QByteArray AbstractBleDevice::notificationsOn()
{
    return QByteArray::fromHex("0100");
}

QByteArray AbstractBleDevice::notificationsOff()
{
    return QByteArray::fromHex("0000");
}

bool AbstractBleDevice::isWatchdogActive() const
{
    return m_watchdog && m_watchdog->isActive();
}

void AbstractBleDevice::open()
{
    if (!m_controller)
        return;
    setConnectedState(ConnectionStates::AWAITING_CONNECTION);
    m_controller->connectToDevice();
}

// After close the controller pointer stays null, so open() and onDiscoveryFinished do nothing from
// then on. deleteLater defers destruction to the event loop.
void AbstractBleDevice::close()
{
    if (!m_controller)
        return;
    m_controller->disconnectFromDevice();
    m_controller->deleteLater();
    m_controller = nullptr;
}

bool AbstractBleDevice::stop()
{
    // The confirmed stop waits in a local event loop; a watchdog stop queued meanwhile must not
    // start a second stop sequence inside the first.
    if (m_inStop)
        return true;
    m_inStop = true;
    // innerStop may process events, and the device can be destroyed meanwhile; the guard then
    // returns without touching members.
    QPointer<AbstractBleDevice> self(this);
    innerStop();
    if (!self)
        return true;
    m_startRequested = false;
    stopTimer();
    setConnected(false);
    m_inStop = false;
    m_stopQueued = false;
    return true;
}

bool AbstractBleDevice::startReadBattery()
{
    if (!m_batteryService || !m_batteryLevel.isValid())
        return false;
    m_batteryService->readCharacteristic(m_batteryLevel);
    return true;
}

void AbstractBleDevice::stopTimer()
{
    if (!m_watchdog)
        return;
    // The stop is queued, and the captured generation makes it skip a watchdog restarted in
    // between. For example, generation 4 is captured, then watchConnection raises it to 5; the
    // queued call sees 4 != 5 and leaves the timer running.
    const int generation = m_watchdogGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (m_watchdog && generation == m_watchdogGeneration)
                m_watchdog->stop();
        },
        Qt::QueuedConnection);
}

void AbstractBleDevice::innerWatchConnection() {}

void AbstractBleDevice::watchConnection()
{
    if (!m_watchdog) {
        m_watchdog = m_time->createTimer(QStringLiteral("BLE watchdog"), this);
        m_watchdogTicks = 0;
        // With 1000 ms ticks, 600 ticks gives one battery read every ten minutes once the watchdog
        // exists.
        m_batteryPeriodTicks = 600;
        connect(m_watchdog, &BleTimer::timeout, this, &AbstractBleDevice::onWatchdogTick);
    }
    // Invalidates any stopTimer call still queued, and lets a new stall queue a stop again.
    ++m_watchdogGeneration;
    m_stopQueued = false;
    counter()->reset(); // last-block time := now: the grace period starts here
    m_watchdog->start(WatchdogPeriodMs);
}

void AbstractBleDevice::onWatchdogTick()
{
    // Example: last block at 10000 ms, tick at 13001 ms. Since 3001 > 3000, a stop is queued once;
    // later ticks during the stall just return, without hook calls or battery reads.
    if (m_time->now() - counter()->lastTime() > StallLimitMs) {
        if (!m_stopQueued) {
            m_stopQueued = true;
            qDebug() << "BLE DEVICE DISCONNECTED" << name();
            // Queued so that the stop runs after this timer slot has returned, not inside it.
            QMetaObject::invokeMethod(this, &AbstractBleDevice::stop, Qt::QueuedConnection);
        }
        return;
    }
    innerWatchConnection();
    if (++m_watchdogTicks >= m_batteryPeriodTicks) {
        m_watchdogTicks = 0;
        startReadBattery();
    }
}

void AbstractBleDevice::onDiscoveryFinished()
{
    if (!m_controller)
        return;
    for (const QBluetoothUuid& uuid : m_controller->services()) {
        if (uuid == batteryServiceUuid()) {
            // Only the first battery service object is made; repeated discoveries skip it.
            if (m_batteryService)
                continue;
            m_batteryService = m_controller->createServiceObject(uuid, this);
            if (!m_batteryService)
                continue;
            connect(m_batteryService, &BleService::characteristicRead, this,
                    &AbstractBleDevice::onBatteryRead);
            connect(m_batteryService, &BleService::stateChanged, this,
                    &AbstractBleDevice::onBatteryStateChanged);
            m_batteryService->discoverDetails();
        } else {
            parseDiscoveredService(uuid);
        }
    }
}

void AbstractBleDevice::onBatteryStateChanged(QLowEnergyService::ServiceState state)
{
    if (state != QLowEnergyService::ServiceDiscovered)
        return;
    // An absent characteristic is invalid, and startReadBattery then returns false.
    m_batteryLevel = m_batteryService->characteristic(batteryLevelUuid());
    startReadBattery();
}

void AbstractBleDevice::onBatteryRead(const BleCharacteristic& characteristic, const QByteArray& value)
{
    if (characteristic.uuid() != batteryLevelUuid())
        return;
    if (value.isEmpty()) {
        qDebug() << "BAD BATTERY SERVICE VALUES!";
        return;
    }
    // Only the first byte is used, the level carried by the standard battery level characteristic.
    setBatteryLevel(uint8_t(value.at(0)));
}

void AbstractBleDevice::onControllerError(QLowEnergyController::Error error)
{
    qDebug() << m_info.name() << "Cannot connect to remote device."
             << QMetaEnum::fromType<QLowEnergyController::Error>().valueToKey(error);
    setConnected(false);
}

void AbstractBleDevice::onDisconnected()
{
    qDebug() << m_info.name() << "Error"
             << "LowEnergy controller disconnected";
    setConnected(false);
}
