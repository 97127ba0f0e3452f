// The engine's device lifecycle against simulated Bluetooth LE peripherals: which names it
// accepts, commands that arrive while a headset's stop waits in its nested event loop, and the
// reconnect loop that pauses and continues a record around a lost device, with the packets
// lost on the way counted and annotated.
#include "enginefixture.h"

#include "core/devicecatalog.h"
#include "devices/ble/cinchwavedevice.h"
#include "devices/ble/sim/simbelt.h"
#include "devices/ble/sim/simbletransport.h"
#include "devices/ble/sim/simheadset.h"
#include "devices/ble/talvimarkdevice.h"
#include "files/edfreader.h"

#include <QFile>
#include <QSignalSpy>

namespace {

QBluetoothAddress address(int n)
{
    return QBluetoothAddress(QStringLiteral("5A:00:00:00:00:%1").arg(n, 2, 10, QLatin1Char('0')));
}

DeviceInfo found(DeredoCore* engine, const QString& name)
{
    for (const DeviceInfo& info : engine->getFoundDevices())
        if (info.name == name)
            return info;
    return DeviceInfo();
}

} // namespace

class TestEngineDevices : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("serial");
        QTest::newRow("serial in parentheses") << "tm-XYZ (123456)" << true << "123456";
        QTest::newRow("closing too close") << "tmX(1)" << true << "tmX(1)";
        QTest::newRow("other maker") << "Headband" << false << "Headband";
        QTest::newRow("upper case") << "TALVIMARK 8" << true << "TALVIMARK 8";
        QTest::newRow("belt") << "cw2-EEG21 (77)" << true << "77";
        QTest::newRow("empty") << "" << false << "";
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        QFETCH(QString, serial);
        QCOMPARE(DeviceCatalog::isAllowedName(name), allowed);
        QCOMPARE(DeviceCatalog::serialNumber(name), serial);
        QCOMPARE(DeviceCatalog::channelNames(QStringLiteral("EMG-1"), 1), QStringList{QStringLiteral("EMG")});
    }

    // Discovery offers the virtual devices and the accepted peripherals, a belt for "cw2".
    void discovery()
    {
        EngineFixture f;
        SimBleTransport transport;
        transport.addPeripheral(new SimHeadset(QStringLiteral("Talvimark-8 (SIM1)"), 8, false, address(1),
                                               transport.timeSource()));
        transport.addPeripheral(
            new SimHeadset(QStringLiteral("Headband"), 8, false, address(2), transport.timeSource()));
        transport.addPeripheral(new SimBelt(QStringLiteral("cw2-EEG21-0003"), SimBelt::Eeg21, CinchwaveKeys(),
                                            address(3), transport.timeSource()));
        f.engine->setBleTransport(&transport);
        QSignalSpy finished(f.engine.get(), &DeredoCore::deviceSearchFinished);
        QVERIFY(f.engine->startDeviceSearch());
        QVERIFY(f.engine->isSearchingDevices());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!f.engine->isSearchingDevices());
        QStringList names;
        for (const DeviceInfo& info : f.engine->getFoundDevices())
            names << info.name;
        QCOMPARE(names, (QStringList{QStringLiteral("GeneratorDevice"), QStringLiteral("Talvimark-8 (SIM1)"),
                                     QStringLiteral("cw2-EEG21-0003")}));
        const DeviceInfo headset = found(f.engine.get(), QStringLiteral("Talvimark-8 (SIM1)"));
        QCOMPARE(headset.serialNumber, QStringLiteral("SIM1"));
        QCOMPARE(headset.channelModes.value(8), 125.0f);
        int belts = 0;
        for (AbstractDevice* d : f.engine->getDeviceList())
            belts += qobject_cast<CinchwaveDevice*>(d) ? 1 : 0;
        QCOMPARE(belts, 1);
        QVERIFY(!f.engine->startDeviceBySerialNumber(QStringLiteral("SIM1"), {}));
    }

    // Stopping a headset that never confirms waits 2 s in a nested event loop. Commands queued
    // meanwhile (start, stop, search, start) must not run inside it against a half-stopped
    // device; they run afterwards, in order, and leave the engine in the state of the last one.
    void commandsDuringNestedStop()
    {
        EngineFixture f;
        SimBleTransport transport;
        auto* headset = new SimHeadset(QStringLiteral("Talvimark-8 (SIM1)"), 8, false, address(1),
                                       transport.timeSource());
        transport.addPeripheral(headset);
        f.engine->setBleTransport(&transport);
        DeredoCore* engine = f.engine.get();
        engine->startDeviceSearch();
        QTRY_VERIFY(!found(engine, QStringLiteral("Talvimark-8 (SIM1)")).name.isEmpty());
        QVERIFY(engine->startDevice(found(engine, QStringLiteral("Talvimark-8 (SIM1)")), {}, -1));
        QTRY_VERIFY(engine->isDeviceStarted());
        QCOMPARE(engine->getCurrentDeviceFrequency(), 125.0f);

        headset->setConfirmStop(false);
        const DeviceInfo generator = found(engine, QStringLiteral("GeneratorDevice"));
        QVERIFY(!generator.name.isEmpty());
        QSignalSpy starting(engine, &DeredoCore::deviceStarting);
        QSignalSpy stopped(engine, &DeredoCore::deviceStopped);
        QSignalSpy searches(engine, &DeredoCore::deviceSearchStarted);
        bool nestedLoopRan = false;
        QMetaObject::invokeMethod(
            engine, [&] { engine->startDevice(generator, {}, -1); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            engine, [&] { engine->stopDevice(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            engine, [&] { engine->startDeviceSearch(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            engine, [&] { engine->startDevice(generator, {}, -1); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            engine, [&] { nestedLoopRan = true; }, Qt::QueuedConnection);

        engine->stopDevice();
        QVERIFY(nestedLoopRan);        // the queued calls were delivered inside the stop ...
        QCOMPARE(starting.count(), 0); // ... but none of the engine's commands ran there
        QCOMPARE(searches.count(), 0);
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!engine->currentDevice());
        QVERIFY(!engine->isDeviceStarted());

        QTRY_COMPARE(starting.count(), 2);
        QTRY_VERIFY(engine->isDeviceStarted());
        QCOMPARE(stopped.count(), 2);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(engine->getCurrentDevice().name, QStringLiteral("GeneratorDevice"));
        QVERIFY(qobject_cast<GeneratorVirtualDevice*>(engine->currentDevice()));
        engine->stopDevice();
        QVERIFY(!engine->currentDevice());
        QCOMPARE(stopped.count(), 3);
    }

    // A headset lost during a record: the record pauses, the engine searches again and again
    // until the headset is back, then continues the record with the reason "Device reconnect".
    // The EDF holds every block written before and after the gap.
    void reconnectLoopContinuesRecord()
    {
        EngineFixture f;
        SimBleTransport transport;
        auto* headset = new SimHeadset(QStringLiteral("Talvimark-8 (SIM1)"), 8, false, address(1),
                                       transport.timeSource());
        transport.addPeripheral(headset);
        f.engine->setBleTransport(&transport);
        DeredoCore* engine = f.engine.get();
        engine->startDeviceSearch();
        QTRY_VERIFY(!found(engine, QStringLiteral("Talvimark-8 (SIM1)")).name.isEmpty());
        engine->startDevice(found(engine, QStringLiteral("Talvimark-8 (SIM1)")), {}, -1);
        QTRY_VERIFY(engine->isDeviceStarted());

        qint64 written = 0; // samples per channel handed to the record while it was not paused
        connect(engine, &DeredoCore::newDataByChannel, this, [&](const QVector<QVector<float>>& block) {
            if (engine->isRecording() && !engine->isRecordPaused() && !block.isEmpty())
                written += block.first().size();
        });
        QSignalSpy paused(engine, &DeredoCore::recordPaused);
        QSignalSpy continued(engine, &DeredoCore::recordContinued);
        QSignalSpy searches(engine, &DeredoCore::deviceSearchStarted);
        const QString base = f.dir.filePath(QStringLiteral("lost"));
        engine->startRecord(base, false);
        QVERIFY(engine->isRecording());
        QTRY_VERIFY(written >= 250);

        // Eight notifications lost on the way: one run of 8 packets, counted and annotated.
        headset->dropNotifications(8);
        QTRY_COMPARE(engine->linkStatistics().packetsLost, qint64(8));
        QCOMPARE(engine->linkStatistics().lostRuns, 1);
        const qint64 beforeLoss = written;
        QTRY_VERIFY(written >= beforeLoss + 250);

        headset->setAdvertising(false);
        headset->disconnectNow();
        QTRY_COMPARE(paused.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(searches.count() >= 3, 10000); // searched again and again
        QCOMPARE(continued.count(), 0);
        headset->setAdvertising(true);
        QTRY_COMPARE_WITH_TIMEOUT(continued.count(), 1, 10000);
        QVERIFY(engine->isRecording() && !engine->isRecordPaused());
        const qint64 before = written;
        QTRY_VERIFY(written >= before + 250);
        const QStringList files = engine->stopRecord();
        QVERIFY(files.contains(base + QStringLiteral(".edf")));

        QFile log(base + QStringLiteral(".log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("\tRECORD_PAUSE\tDevice lost\r\n"));
        QVERIFY(text.contains("\tDevice reconnect\t"));
        QVERIFY(text.contains("\tRECORD_CONTINUE\t"));

        EDFReader reader(base + QStringLiteral(".edf"));
        QVERIFY(reader.open());
        QStringList annotations = reader.getAnnotations().values();
        QVERIFY2(annotations.join('|').contains(QLatin1String("RECORD_PAUSE: Device lost")),
                 qPrintable(annotations.join('|')));
        QVERIFY2(annotations.contains(QStringLiteral("Lost 8 packets")), qPrintable(annotations.join('|')));
        QVERIFY(text.contains("\tLOST_PACKETS\t8\r\n"));
        // Whole seconds only: at most the unfinished last second is missing.
        const qint64 samples = reader.lengthSamples();
        QVERIFY2(samples <= written && samples > written - 2 * 125,
                 qPrintable(QStringLiteral("%1 in the file, %2 written").arg(samples).arg(written)));
    }
};

QTEST_GUILESS_MAIN(TestEngineDevices)
#include "tst_enginedevices.moc"
