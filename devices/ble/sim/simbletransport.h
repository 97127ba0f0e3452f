#pragma once

#include "devices/ble/bletransport.h"

#include <QList>

class SimPeripheral;

// A Bluetooth LE stack of simulated peripherals, for machines without a radio and for tests.
// Controllers reach peripherals by address; discovery lists every peripheral that advertises.
class SimBleTransport : public BleTransport
{
    Q_OBJECT
public:
    // time: the clock the devices and peripherals run on; null means the wall clock.
    explicit SimBleTransport(BleTimeSource* time = nullptr, QObject* parent = nullptr);

    // Takes ownership.
    void addPeripheral(SimPeripheral* peripheral);
    QList<SimPeripheral*> peripherals() const { return m_peripherals; }
    SimPeripheral* peripheral(const QString& name) const;
    void setAdapterPresent(bool present) { m_adapter = present; }

    BleController* createController(const QBluetoothDeviceInfo& info, QObject* parent) override;
    BleDiscoveryAgent* createDiscoveryAgent(QObject* parent) override;
    bool isAdapterValid() const override { return m_adapter; }
    bool powerOnAdapter() override { return m_adapter; }
    BleTimeSource* timeSource() const override { return m_time; }
    bool isSimulated() const override { return true; }

private:
    BleTimeSource* m_time;
    QList<SimPeripheral*> m_peripherals;
    bool m_adapter = true;
};
