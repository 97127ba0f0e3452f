#pragma once

#include "devices/ble/blecontroller.h"

#include <QPointer>

class SimPeripheral;

// The central role towards a SimPeripheral. Every exchange is a queued call, as the real stack's
// answers arrive later through the event loop.
class SimBleController : public BleController
{
    Q_OBJECT
public:
    // peripheral may be null: the device is then out of range and connecting fails.
    SimBleController(SimPeripheral* peripheral, QObject* parent);
    ~SimBleController() override;

    void connectToDevice() override;
    void disconnectFromDevice() override;
    void discoverServices() override;
    QList<QBluetoothUuid> services() const override { return m_services; }
    BleService* createServiceObject(const QBluetoothUuid& uuid, QObject* parent) override;
    QLowEnergyController::ControllerState state() const override { return m_state; }

    SimPeripheral* peripheral() const { return m_peripheral; }

private:
    void onLinkLost();

    QPointer<SimPeripheral> m_peripheral;
    QLowEnergyController::ControllerState m_state = QLowEnergyController::UnconnectedState;
    QList<QBluetoothUuid> m_services;
    QMetaObject::Connection m_linkLost;
};
