/*
 * Adapts QLowEnergyController to the BleController interface. The constructor creates a
 * central-role controller parented to this object and forwards its connection, discovery and error
 * signals unchanged. Each method delegates straight to the controller. createServiceObject wraps
 * the Qt service in a QtBleService, or returns null when the controller gives none.
 */
#include "devices/ble/qtblecontroller.h"

#include "devices/ble/qtbleservice.h"

QtBleController::QtBleController(const QBluetoothDeviceInfo& info, QObject* parent)
    : BleController(parent), m_controller(QLowEnergyController::createCentral(info, this))
{
    connect(m_controller, &QLowEnergyController::connected, this, &BleController::connected);
    connect(m_controller, &QLowEnergyController::disconnected, this, &BleController::disconnected);
    connect(m_controller, &QLowEnergyController::discoveryFinished, this, &BleController::discoveryFinished);
    // QOverload picks the signal, because the Qt 5 name error also names the getter.
    connect(m_controller, QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error), this,
            &BleController::error);
}

void QtBleController::connectToDevice()
{
    m_controller->connectToDevice();
}

void QtBleController::disconnectFromDevice()
{
    m_controller->disconnectFromDevice();
}

void QtBleController::discoverServices()
{
    m_controller->discoverServices();
}

QList<QBluetoothUuid> QtBleController::services() const
{
    return m_controller->services();
}

BleService* QtBleController::createServiceObject(const QBluetoothUuid& uuid, QObject* parent)
{
    QLowEnergyService* service = m_controller->createServiceObject(uuid);
    // The wrapper gets the caller's parent and takes ownership of the Qt service itself.
    return service ? new QtBleService(service, parent) : nullptr;
}

QLowEnergyController::ControllerState QtBleController::state() const
{
    return m_controller->state();
}
