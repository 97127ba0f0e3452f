#pragma once

#include <QBluetoothUuid>
#include <QList>
#include <QLowEnergyController>
#include <QObject>

class BleService;

// The central role towards one remote device: connect, discover services, create service objects.
// The same calls and signals as QLowEnergyController.
class BleController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    virtual void discoverServices() = 0;
    virtual QList<QBluetoothUuid> services() const = 0;
    // Null when the service is not known; the object is owned by parent.
    virtual BleService* createServiceObject(const QBluetoothUuid& uuid, QObject* parent) = 0;
    virtual QLowEnergyController::ControllerState state() const = 0;

signals:
    void connected();
    void disconnected();
    void error(QLowEnergyController::Error error);
    void discoveryFinished();
};
