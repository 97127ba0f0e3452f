/*
 * Declares the Qt-backed BleController, which wraps one QLowEnergyController for a single device
 * chosen at construction.
 */
#pragma once

#include "devices/ble/blecontroller.h"

#include <QBluetoothDeviceInfo>

// BleController over QLowEnergyController in the central role.
class QtBleController : public BleController
{
    Q_OBJECT
public:
    QtBleController(const QBluetoothDeviceInfo& info, QObject* parent);

    void connectToDevice() override;
    void disconnectFromDevice() override;
    void discoverServices() override;
    QList<QBluetoothUuid> services() const override;
    BleService* createServiceObject(const QBluetoothUuid& uuid, QObject* parent) override;
    QLowEnergyController::ControllerState state() const override;

private:
    // It is created in the constructor with this object as its parent.
    QLowEnergyController* m_controller;
};
