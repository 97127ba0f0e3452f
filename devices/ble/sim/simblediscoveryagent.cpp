/*
 * Scans the simulated transport. start collects the infos of the advertising peripherals at once
 * and reports them on a queued call, each as deviceDiscovered, followed by finished. The run
 * counter ties each queued report to its own start, so stop or a newer start discards an older
 * pending report.
 */
#include "devices/ble/sim/simblediscoveryagent.h"

#include "devices/ble/sim/simbletransport.h"
#include "devices/ble/sim/simperipheral.h"

SimBleDiscoveryAgent::SimBleDiscoveryAgent(SimBleTransport* transport, QObject* parent)
    : BleDiscoveryAgent(parent), m_transport(transport)
{
}

void SimBleDiscoveryAgent::start()
{
    m_found.clear();
    m_error.clear();
    // A missing or invalid adapter reports error on a queued call and leaves the agent inactive.
    if (!m_transport || !m_transport->isAdapterValid()) {
        m_error = QStringLiteral("No Bluetooth adapter");
        QMetaObject::invokeMethod(
            this, [this] { emit error(m_error); }, Qt::QueuedConnection);
        return;
    }
    m_active = true;
    const int run = ++m_run;
    QList<QBluetoothDeviceInfo> infos;
    for (SimPeripheral* p : m_transport->peripherals())
        if (p->isAdvertising())
            infos << p->deviceInfo();
    QMetaObject::invokeMethod(
        this,
        [this, run, infos] {
            if (!m_active || run != m_run)
                return;
            for (const QBluetoothDeviceInfo& info : infos) {
                m_found << info;
                emit deviceDiscovered(info);
            }
            m_active = false;
            emit finished();
        },
        Qt::QueuedConnection);
}

void SimBleDiscoveryAgent::stop()
{
    if (!m_active)
        return;
    m_active = false;
    // Bumping the run number makes the report already queued for this scan drop itself.
    ++m_run;
    emit canceled();
}
