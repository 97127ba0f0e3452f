/*
 * Adapts QBluetoothDeviceDiscoveryAgent to the BleDiscoveryAgent interface. The constructor
 * creates the agent as a child and forwards its discovery, finish and cancel signals. The agent's
 * error enum is turned into a message string, and the remaining methods delegate directly.
 */
#include "devices/ble/qtblediscoveryagent.h"

#include <QBluetoothDeviceDiscoveryAgent>

QtBleDiscoveryAgent::QtBleDiscoveryAgent(QObject* parent)
    : BleDiscoveryAgent(parent), m_agent(new QBluetoothDeviceDiscoveryAgent(this))
{
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &BleDiscoveryAgent::deviceDiscovered);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &BleDiscoveryAgent::finished);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &BleDiscoveryAgent::canceled);
    connect(m_agent,
            QOverload<QBluetoothDeviceDiscoveryAgent::Error>::of(&QBluetoothDeviceDiscoveryAgent::error),
            this, [this](QBluetoothDeviceDiscoveryAgent::Error) { emit error(m_agent->errorString()); });
}

void QtBleDiscoveryAgent::start()
{
    // Only the Low Energy method is requested, so classic Bluetooth devices are not reported.
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleDiscoveryAgent::stop()
{
    m_agent->stop();
}

bool QtBleDiscoveryAgent::isActive() const
{
    return m_agent->isActive();
}

QList<QBluetoothDeviceInfo> QtBleDiscoveryAgent::discoveredDevices() const
{
    return m_agent->discoveredDevices();
}

QString QtBleDiscoveryAgent::errorString() const
{
    return m_agent->errorString();
}
