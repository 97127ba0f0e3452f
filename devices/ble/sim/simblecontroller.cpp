/*
 * Acts as the central towards a SimPeripheral, tracking a small state machine in m_state. Connect,
 * disconnect and service discovery each change the state at once and deliver their outcome through
 * queued calls. The connect path hops to the peripheral's context and back. The queued steps check
 * that the controller still exists and is still in the expected state, so a later disconnect or
 * destruction drops a pending result. A successful connect subscribes to linkLost, and
 * disconnecting, onLinkLost and the destructor unsubscribe again.
 */
#include "devices/ble/sim/simblecontroller.h"

#include "devices/ble/sim/simbleservice.h"
#include "devices/ble/sim/simperipheral.h"

SimBleController::SimBleController(SimPeripheral* peripheral, QObject* parent)
    : BleController(parent), m_peripheral(peripheral)
{
}

SimBleController::~SimBleController()
{
    disconnect(m_linkLost);
}

void SimBleController::connectToDevice()
{
    // Only starts from the unconnected state, so a second call while connecting or connected is
    // ignored.
    if (m_state != QLowEnergyController::UnconnectedState)
        return;
    m_state = QLowEnergyController::ConnectingState;
    QPointer<SimBleController> self(this);
    // Without a peripheral, the attempt fails on a later event-loop turn with
    // UnknownRemoteDeviceError, as a real connect would.
    if (!m_peripheral) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_state = QLowEnergyController::UnconnectedState;
                emit error(QLowEnergyController::UnknownRemoteDeviceError);
            },
            Qt::QueuedConnection);
        return;
    }
    SimPeripheral* peripheral = m_peripheral;
    // The peripheral is the context of this call, so Qt drops the call if the peripheral is
    // destroyed first.
    QMetaObject::invokeMethod(
        peripheral,
        [self, peripheral] {
            const bool ok = peripheral->centralConnect();
            // The controller may be gone by the time the peripheral answers, and then the result
            // is dropped.
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self,
                [self, ok] {
                    // A disconnectFromDevice made while the answer was queued has already reset
                    // the state, so the late result is ignored.
                    if (!self || self->m_state != QLowEnergyController::ConnectingState)
                        return;
                    if (!ok) {
                        self->m_state = QLowEnergyController::UnconnectedState;
                        emit self->error(QLowEnergyController::ConnectionError);
                        return;
                    }
                    self->m_state = QLowEnergyController::ConnectedState;
                    // Queued, so a link loss is reported on a later event-loop turn.
                    self->m_linkLost = connect(self->m_peripheral, &SimPeripheral::linkLost, self,
                                               &SimBleController::onLinkLost, Qt::QueuedConnection);
                    emit self->connected();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SimBleController::onLinkLost()
{
    // Ignored once unconnected, so a link loss after disconnectFromDevice never emits disconnected
    // a second time.
    if (m_state == QLowEnergyController::UnconnectedState)
        return;
    m_state = QLowEnergyController::UnconnectedState;
    disconnect(m_linkLost);
    emit disconnected();
}

void SimBleController::disconnectFromDevice()
{
    if (m_state == QLowEnergyController::UnconnectedState)
        return;
    // The state drops at once, while the disconnected signal and the peripheral's
    // centralDisconnect each follow on their own queued call.
    m_state = QLowEnergyController::UnconnectedState;
    disconnect(m_linkLost);
    if (m_peripheral)
        QMetaObject::invokeMethod(m_peripheral, &SimPeripheral::centralDisconnect, Qt::QueuedConnection);
    QPointer<SimBleController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                emit self->disconnected();
        },
        Qt::QueuedConnection);
}

void SimBleController::discoverServices()
{
    if (m_state != QLowEnergyController::ConnectedState || !m_peripheral)
        return;
    m_state = QLowEnergyController::DiscoveringState;
    // The UUID list is taken at the call, and the queued step publishes it only if no disconnect
    // has happened in between.
    const QList<QBluetoothUuid> services = m_peripheral->serviceUuids();
    QMetaObject::invokeMethod(
        this,
        [this, services] {
            if (m_state != QLowEnergyController::DiscoveringState)
                return;
            m_services = services;
            m_state = QLowEnergyController::DiscoveredState;
            emit discoveryFinished();
        },
        Qt::QueuedConnection);
}

BleService* SimBleController::createServiceObject(const QBluetoothUuid& uuid, QObject* parent)
{
    // Only UUIDs from a finished discovery are served, so before discovery this returns null. The
    // new service belongs to the given parent.
    if (!m_services.contains(uuid) || !m_peripheral)
        return nullptr;
    return new SimBleService(this, m_peripheral, uuid, parent);
}
