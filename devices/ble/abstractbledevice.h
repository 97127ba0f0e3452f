#pragma once

#include "devices/abstractdevice.h"
#include "devices/ble/blecharacteristic.h"
#include "devices/ble/blecontroller.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

class BleService;
class BleTimer;
class BleTimeSource;
class BleTransport;

// Common base of the Bluetooth LE headsets and belts.
//
// Owns the central controller of one remote device (made by the transport, so the same code runs
// over Qt Bluetooth or a simulated peripheral), drives connection and service discovery, reads the
// standard battery service and runs a one-second watchdog that stops the device when no block has
// arrived for more than 3 s. Times come from the transport's time source.
class AbstractBleDevice : public AbstractDevice
{
    Q_OBJECT
public:
    // transport is not owned and must outlive the device.
    AbstractBleDevice(const QBluetoothDeviceInfo& info, BleTransport* transport, QObject* parent = nullptr);
    ~AbstractBleDevice() override;

    QBluetoothDeviceInfo bluetoothDeviceInfo() const { return m_info; }
    BleTimeSource* timeSource() const { return m_time; }
    bool isWatchdogActive() const;

    static QBluetoothUuid batteryServiceUuid();
    static QBluetoothUuid batteryLevelUuid();
    static QBluetoothUuid clientConfigurationUuid();
    static QByteArray notificationsOn();  // 01 00
    static QByteArray notificationsOff(); // 00 00

    static constexpr int WatchdogPeriodMs = 1000;
    static constexpr int StallLimitMs = 3000;

public slots:
    void open() override;
    void close() override;
    bool stop() override;
    bool hasBattery() override { return true; }
    bool startReadBattery();
    void stopTimer();

    virtual void parseDiscoveredService(const QBluetoothUuid& uuid) = 0;
    virtual void innerWatchConnection();
    virtual void watchConnection();
    virtual void innerStop() = 0;

protected:
    BleController* controller() const { return m_controller; }

    BleTimeSource* m_time;
    bool m_startRequested = false; // start asked for before the services were ready
    bool m_stopConfirmed = false;  // the device acknowledged the stop command

private:
    void onDiscoveryFinished();
    void onControllerError(QLowEnergyController::Error error);
    void onDisconnected();
    void onBatteryStateChanged(QLowEnergyService::ServiceState state);
    void onBatteryRead(const BleCharacteristic& characteristic, const QByteArray& value);
    void onWatchdogTick();

    QBluetoothDeviceInfo m_info;
    QPointer<BleController> m_controller;
    BleService* m_batteryService = nullptr;
    BleCharacteristic m_batteryLevel;
    BleTimer* m_watchdog = nullptr;
    int m_watchdogTicks = 0;
    int m_batteryPeriodTicks = 60;
    int m_watchdogGeneration = 0; // lets a queued timer stop skip a watchdog restarted meanwhile
    bool m_stopQueued = false;
    bool m_inStop = false;
};
