// The real Qt Bluetooth transport on a machine without an adapter: it must report that cleanly,
// without crashing or hanging, through the same seam the devices use.
#include "devices/ble/blecontroller.h"
#include "devices/ble/blediscoveryagent.h"
#include "devices/ble/factory/bletransportfactory.h"
#include "devices/ble/qtbletransport.h"
#include "devices/ble/talvimarkdevice.h"

#include <QBluetoothLocalDevice>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstBleQtTransport : public QObject
{
    Q_OBJECT
private slots:
    void factoryChoosesStack();
    void adapterAbsent();
    void discoveryReportsError();
    void controllerFailsCleanly();
};

void TstBleQtTransport::factoryChoosesStack()
{
    std::unique_ptr<BleTransport> real(BleTransportFactory::create(false));
    QVERIFY(qobject_cast<QtBleTransport*>(real.get()));
    QVERIFY(!real->isSimulated());
    std::unique_ptr<BleTransport> sim(BleTransportFactory::create(true));
    QVERIFY(sim->isSimulated());
    QVERIFY(sim->isAdapterValid());
}

void TstBleQtTransport::adapterAbsent()
{
    if (QBluetoothLocalDevice().isValid())
        QSKIP("this machine has a Bluetooth adapter");
    QtBleTransport transport;
    QVERIFY(!transport.isAdapterValid());
    QVERIFY(!transport.powerOnAdapter());
}

void TstBleQtTransport::discoveryReportsError()
{
    if (QBluetoothLocalDevice().isValid())
        QSKIP("this machine has a Bluetooth adapter");
    QtBleTransport transport;
    std::unique_ptr<BleDiscoveryAgent> agent(transport.createDiscoveryAgent(nullptr));
    QSignalSpy error(agent.get(), &BleDiscoveryAgent::error);
    QSignalSpy finished(agent.get(), &BleDiscoveryAgent::finished);
    agent->start();
    // Without an adapter the search fails, at once or after the stack has looked; either way it
    // ends with an error, not with a hang.
    QTRY_VERIFY_WITH_TIMEOUT(error.count() + finished.count() > 0, 20000);
    QCOMPARE(error.count(), 1);
    QVERIFY(!agent->errorString().isEmpty());
    QVERIFY(!agent->isActive());
    QVERIFY(agent->discoveredDevices().isEmpty());
    agent->stop();
}

void TstBleQtTransport::controllerFailsCleanly()
{
    if (QBluetoothLocalDevice().isValid())
        QSKIP("this machine has a Bluetooth adapter");
    QtBleTransport transport;
    QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")),
                              QStringLiteral("Talvimark-8"), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    TalvimarkDevice device(info, &transport);
    QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
    device.open();
    QTRY_VERIFY_WITH_TIMEOUT(device.connectionState() == ConnectionStates::NOT_CONNECTED, 20000);
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(!device.start(250)); // deferred: the service never appears
    device.stop();
    QCOMPARE(device.connectionState(), ConnectionStates::NOT_CONNECTED);
    QCOMPARE(disconnected.count(), 1); // stopping a device that never connected announces nothing new
    device.close();
    device.open(); // a closed device stays closed
    QCOMPARE(device.connectionState(), ConnectionStates::NOT_CONNECTED);
}

QTEST_GUILESS_MAIN(TstBleQtTransport)
#include "tst_bleqttransport.moc"
