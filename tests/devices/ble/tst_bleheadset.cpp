// The headset device over the simulated headset: connection, start, decoding, losses, rate
// watch, watchdog, battery and the confirmed stop, on a manual clock.
#include "blesimfixture.h"

#include "devices/ble/sim/simheadset.h"
#include "devices/ble/talvimarkdevice.h"

#include <QtTest>

#include <memory>

namespace {
// Each Rig has its own transport, so one address serves every headset in this file.
const QBluetoothAddress Address(QStringLiteral("5A:00:00:00:10:01"));

// The headset's channel count and 6x3 flag are set by the test, not derived from the name. The
// device derives its own from the name, and `names()` checks that the two agree.
struct Rig : BleSimFixture
{
    SimHeadset* headset;
    std::unique_ptr<TalvimarkDevice> device;

    // The headset must exist before the device, which is built from the info that headset
    // advertises.
    Rig(const QString& name, int channels, bool sixByThree = false)
    {
        headset = new SimHeadset(name, channels, sixByThree, Address, &time);
        transport.addPeripheral(headset);
        device = std::make_unique<TalvimarkDevice>(headset->deviceInfo(), &transport);
    }
    bool openAndStart(int rate) { return BleSimFixture::openAndStart(*device, rate); }
};
} // namespace

class TstBleHeadset : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void deferredStartAndRateCommand_data();
    void deferredStartAndRateCommand();
    void samplesFlow_data();
    void samplesFlow();
    void lostPacketsCounted();
    void packetsLostCountsMissingPackets_data();
    void packetsLostCountsMissingPackets();
    void batteryReads();
    void watchdog_data();
    void watchdog();
    void rateWatch();
    void confirmedStop_data();
    void confirmedStop();
    void stopBeforeData();
    void refusedAndLostLink();
};

// The capability lookup returns the type "Talvimark" for every row, even for names that
// `isTalvimarkName` rejects. The lookup and the name check therefore decide separately.
void TstBleHeadset::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("sixByThree");
    QTest::addColumn<bool>("isHeadset");
    QTest::newRow("talvimark-4 lower") << "talvimark-4 (0001)" << 4 << 125 << false << true;
    QTest::newRow("TM4-") << "TM4-0001" << 4 << 125 << false << true;
    QTest::newRow("tg4") << "tg4xyz" << 4 << 125 << false << false;
    QTest::newRow("Talvimark-6G") << "Talvimark-6G (0042)" << 6 << 125 << true << true;
    QTest::newRow("talvimark-6g lower") << "talvimark-6g" << 6 << 125 << true << true;
    QTest::newRow("Pelquin") << "Pelquin 7" << 6 << 125 << false << false;
    QTest::newRow("Vastrel") << "Vastrel" << 6 << 125 << false << false;
    QTest::newRow("Ardelbrimo-2") << "Ardelbrimo-2 (1)" << 2 << 500 << false << true;
    // A name that merely contains "Ar" still gets one channel at 1000 Hz from the lookup, but is
    // not recognised as a headset name.
    QTest::newRow("Ar contained") << "XArY" << 1 << 1000 << false << false;
    QTest::newRow("TM8G (2C") << "TM8G (2C01)" << 2 << 250 << false << true;
    QTest::newRow("Talvimark space digits") << "Talvimark 1234" << 8 << 125 << false << true;
}

// The rig is built with the row's channel count and flag. Equal channel counts and names show the
// device derives the same layout from the name as the capability lookup.
void TstBleHeadset::names()
{
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(bool, sixByThree);
    QFETCH(bool, isHeadset);
    const DeviceCapability c = TalvimarkDevice::capabilityByDeviceName(name);
    QCOMPARE(c.channels.size(), channels);
    QCOMPARE(c.frequency, rate);
    QCOMPARE(c.deviceType, QStringLiteral("Talvimark"));
    QCOMPARE(TalvimarkDevice::isTalvimarkName(name), isHeadset);
    Rig rig(name, channels, sixByThree);
    QCOMPARE(rig.device->channelCount(), channels);
    QCOMPARE(rig.device->channelNames(), c.channels);
    QCOMPARE(rig.device->isSupportFrameFormat6x3(), sixByThree);
    QCOMPARE(rig.device->name(), name);
}

// The control write each requested rate must produce, and the rate the device keeps. 300 Hz falls
// back to 125 Hz with the same command as the 125 row. The 6G row's command differs in its first
// byte from the 8-channel 250 row.
void TstBleHeadset::deferredStartAndRateCommand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("stored");
    QTest::newRow("125") << "Talvimark-8" << 125 << QByteArray::fromHex("0101") << 125;
    QTest::newRow("250") << "Talvimark-8" << 250 << QByteArray::fromHex("0102") << 250;
    QTest::newRow("500") << "Talvimark-8" << 500 << QByteArray::fromHex("0104") << 500;
    QTest::newRow("1000") << "Talvimark-8" << 1000 << QByteArray::fromHex("0108") << 1000;
    QTest::newRow("300 falls back") << "Talvimark-8" << 300 << QByteArray::fromHex("0101") << 125;
    QTest::newRow("6G format") << "Talvimark-6G" << 250 << QByteArray::fromHex("0202") << 250;
}

void TstBleHeadset::deferredStartAndRateCommand()
{
    QFETCH(QString, name);
    QFETCH(int, requested);
    QFETCH(QByteArray, command);
    QFETCH(int, stored);
    // The simulated headset is 6-channel in the 6x3 format for "6G" names, and 8-channel
    // otherwise.
    Rig rig(name, name.contains("6G") ? 6 : 8, name.contains("6G"));
    QSignalSpy state(rig.device.get(), &AbstractDevice::connectionStateChanged);
    QVERIFY(!rig.openAndStart(requested)); // nothing discovered yet: deferred
    QCOMPARE(state.count(), 1);            // AWAITING_CONNECTION
    // After settling, exactly one descriptor write on the data characteristic and one control
    // write, the rate command, may have reached the headset.
    QCOMPARE(writesTo(*rig.headset, TalvimarkDevice::dataUuid(), true),
             QList<QByteArray>{QByteArray::fromHex("0100")});
    QCOMPARE(writesTo(*rig.headset, TalvimarkDevice::controlUuid(), false), QList<QByteArray>{command});
    QCOMPARE(int(rig.device->samplingRate()), stored);
    QCOMPARE(rig.headset->commandedRate(), stored);
    QVERIFY(rig.device->isWatchdogActive());
    // Once ready, start takes effect at once.
    QVERIFY(rig.device->start(requested));
}

// `perBlock` is samples per channel per `dataReady` block: 24 for one channel, 12 for two, 3 for
// four to eight channels and 1 in the 6x3 format.
void TstBleHeadset::samplesFlow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("perBlock");
    QTest::newRow("1 channel") << "Ardelbrimo-1" << 1 << 24;
    QTest::newRow("2 channels") << "TM8G (2C" << 2 << 12;
    QTest::newRow("4 channels") << "Talvimark-4" << 4 << 3;
    QTest::newRow("6 channels") << "Talvimark-6" << 6 << 3;
    QTest::newRow("8 channels") << "Talvimark-8" << 8 << 3;
    QTest::newRow("6 channels 6x3") << "Talvimark-6G" << 6 << 1;
}

// Streams two seconds at a requested 250 Hz for each layout, then checks the connection, the block
// shape, the values and the counter's totals.
void TstBleHeadset::samplesFlow()
{
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(int, perBlock);
    Rig rig(name, channels, name.endsWith("6G"));
    QCOMPARE(rig.device->channelCount(), channels);
    // For example, channel 2 at n = 100 gives 200 − 3.5·3 + 1.0 = 190.5.
    rig.headset->setSignal([](int c, qint64 n) { return 100.0 * c - 3.5 * double(n % 97) + 0.01 * n; });
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    QSignalSpy connected(rig.device.get(), &AbstractDevice::connected);
    QSignalSpy lost(rig.device.get(), &AbstractDevice::packetsLost);
    rig.openAndStart(250);
    rig.time.advance(2000);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);
    int blocks = 0, bad = 0;
    const auto all = joinedBlocks(data, &blocks, &bad);
    QCOMPARE(bad, 0);
    QCOMPARE(all.size(), channels);
    QCOMPARE(data.first().at(0).value<QVector<QVector<float>>>()[0].size(), perBlock);
    // About two seconds at 250 Hz, in order, value for value.
    QVERIFY2(all[0].size() >= 470 && all[0].size() <= 500, qPrintable(QString::number(all[0].size())));
    // The single-packet format keeps its first packet only as the counter reference.
    const int skipped = perBlock == 1 ? 1 : 0;
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < all[c].size(); ++n)
            QVERIFY2(std::fabs(all[c][n] - rig.headset->signal(c, n + skipped)) < 0.03,
                     qPrintable(QStringLiteral("channel %1 sample %2: %3").arg(c).arg(n).arg(all[c][n])));
    QCOMPARE(rig.device->counter()->lostPackets(), 0);
    QCOMPARE(lost.count(), 0);
    // `totalSamples` must equal the samples per channel delivered, so the reference packet is not
    // counted.
    QCOMPARE(rig.device->counter()->totalSamples(), qint64(all[0].size()));
}

// A dropped packet, a swapped pair and a repeated packet each must raise the loss count. Nothing
// malformed may reach the spy, and the stream must continue afterwards.
void TstBleHeadset::lostPacketsCounted()
{
    Rig rig(QStringLiteral("Talvimark-8"), 8);
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(250);
    rig.time.advance(500);
    QCOMPARE(rig.device->counter()->lostPackets(), 0);
    rig.headset->dropNotifications(1);
    rig.time.advance(200);
    const int afterDrop = rig.device->counter()->lostPackets();
    QVERIFY(afterDrop >= 1);
    rig.headset->swapNextTwoNotifications();
    rig.time.advance(200);
    const int afterSwap = rig.device->counter()->lostPackets();
    QVERIFY(afterSwap > afterDrop);
    rig.headset->duplicateNextNotification();
    rig.time.advance(200);
    QVERIFY(rig.device->counter()->lostPackets() > afterSwap);
    // A whole frame missing (four packets) is a loss too.
    const int beforeFrame = rig.device->counter()->lostPackets();
    // Dropping four packets, one whole 8-channel frame, must raise the count by exactly one.
    rig.headset->dropNotifications(4);
    rig.time.advance(200);
    QCOMPARE(rig.device->counter()->lostPackets(), beforeFrame + 1);
    // Nothing out of shape reached the engine, and the stream carries on.
    int bad = 0;
    joinedBlocks(data, nullptr, &bad);
    QCOMPARE(bad, 0);
    const int count = data.count();
    rig.time.advance(200);
    QVERIFY(data.count() > count);
}

// `packetsPerSecond` sets how long the test waits after each run so that the gap is over before
// the next run starts.
void TstBleHeadset::packetsLostCountsMissingPackets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("packetsPerSecond");
    QTest::addColumn<QVector<int>>("runs"); // packets dropped, one run after another
    // Four packets carry 3 samples of 8 channels: 333 packets per second at 250 Hz.
    QTest::newRow("8 ch, one packet, one frame, 63 frames")
        << "Talvimark-8" << 8 << 250 << 1000.0 / 3 << QVector<int>{1, 4, 252};
    // 255 missing brings the counter back to where it was (a step of 0, not a repeat). A run of
    // exactly 256 is the one the counter cannot show at all.
    QTest::newRow("8 ch, runs beyond a counter wrap")
        << "Talvimark-8" << 8 << 1000 << 4000.0 / 3 << QVector<int>{255, 300, 700};
    // 24 samples per frame at 1000 Hz and 1000/6 packets a second means four packets per frame.
    QTest::newRow("1 ch at 1000 Hz, 24 samples per frame")
        << "Ardelbrimo-1" << 1 << 1000 << 1000.0 / 6 << QVector<int>{3, 64, 257};
    // One packet per sample: a run of 520 leaves a gap of 2080 ms, still under the 3000 ms the
    // watchdog test shows is tolerated.
    QTest::newRow("6x3 format, one sample per packet")
        << "Talvimark-6G" << 6 << 250 << 250.0 << QVector<int>{1, 2, 255, 520};
}

// Drops each run in turn and waits past its gap. The link must stay up, and the reported losses
// must equal the runs exactly, one report per run, including runs longer than the counter's range.
void TstBleHeadset::packetsLostCountsMissingPackets()
{
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(double, packetsPerSecond);
    QFETCH(QVector<int>, runs);
    Rig rig(name, channels, name.endsWith("6G"));
    QSignalSpy lost(rig.device.get(), &AbstractDevice::packetsLost);
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(rate);
    rig.time.advance(300);
    QVERIFY(data.count() > 0);
    for (int run : runs) {
        rig.headset->dropNotifications(run);
        // For the 6x3 row's run of 520, the wait is 520·1000/250 + 200 = 2280 ms.
        rig.time.advance(int(run * 1000.0 / packetsPerSecond) + 200);
        QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);
    }
    QVector<int> reported;
    for (const QList<QVariant>& args : lost)
        reported << args.at(0).toInt();
    QCOMPARE(reported, runs);
}

// The simulated level of 120 comes out as 100. Two reads of that same level produce only one
// `batteryLevelUpdated`.
void TstBleHeadset::batteryReads()
{
    Rig rig(QStringLiteral("Talvimark-8"), 8);
    rig.headset->setBatteryLevel(120);
    QSignalSpy battery(rig.device.get(), &AbstractDevice::batteryLevelUpdated);
    rig.openAndStart(125);
    // Read when the battery service is found and again when streaming starts.
    QCOMPARE(rig.headset->batteryReads(), 2);
    QCOMPARE(rig.device->batteryLevel(), 100);
    QCOMPARE(battery.count(), 1);
    rig.headset->setBatteryLevel(64);
    // The next read comes at 600 s: at 599 s there are still two reads, and the third arrives one
    // second later.
    rig.time.advance(599 * 1000);
    QCOMPARE(rig.headset->batteryReads(), 2);
    rig.time.advance(1000); // tick 600
    QCOMPARE(rig.headset->batteryReads(), 3);
    QCOMPARE(rig.device->batteryLevel(), 64);
    rig.headset->setBatteryValue(QByteArray());
    rig.time.advance(600 * 1000); // tick 1200: an empty value leaves the level alone
    QCOMPARE(rig.headset->batteryReads(), 4);
    QCOMPARE(rig.device->batteryLevel(), 64);
    QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);
}

// The boundary: exactly 3000 ms of silence is tolerated at a watchdog tick, and 3001 ms is not.
void TstBleHeadset::watchdog_data()
{
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<bool>("stops");
    QTest::newRow("3000 ms") << 3000 << false;
    QTest::newRow("3001 ms") << 3001 << true;
}

// With manual streaming one frame is the only data. For 3001 it arrives at started + 1999, and the
// tick at started + 5000 ends the link. For 3000 it arrives at started + 2000 and survives that
// tick, but not the one at started + 6000.
void TstBleHeadset::watchdog()
{
    QFETCH(int, silenceMs);
    QFETCH(bool, stops);
    Rig rig(QStringLiteral("Talvimark-8"), 8);
    rig.headset->setManualStreaming(true);
    QSignalSpy disconnected(rig.device.get(), &AbstractDevice::disconnected);
    rig.openAndStart(125);
    const qint64 started = rig.time.now(); // watchdog ticks at started + k * 1000
    // The last block arrives so that the tick at started + 5000 sees exactly silenceMs.
    rig.time.advanceTo(started + 5000 - silenceMs);
    rig.headset->sendFrames(1);
    rig.settle();
    // The counter records the arrival time on the manual clock, which lets the test place the
    // silence to the millisecond.
    QCOMPARE(rig.device->counter()->lastTime(), started + 5000 - silenceMs);
    QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);
    rig.time.advanceTo(started + 5000);
    QCOMPARE(rig.device->connectionState() == ConnectionStates::NOT_CONNECTED, stops);
    QCOMPARE(disconnected.count(), stops ? 1 : 0);
    QCOMPARE(rig.headset->isConnected(), !stops);
    if (!stops) { // one second later it is over anyway
        rig.time.advanceTo(started + 6000);
        QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
    }
    // Whichever tick ended the link, the watchdog is no longer running afterwards.
    QVERIFY(!rig.device->isWatchdogActive());
}

// At half the expected rate the alarm fires once after the fifth bad second, is not repeated, and
// does not end the link. At the normal rate there is no alarm, and the measured rate stays within
// 10 Hz of 250.
void TstBleHeadset::rateWatch()
{
    {
        Rig rig(QStringLiteral("Talvimark-8"), 8);
        rig.headset->setRateFactor(0.5);
        QSignalSpy wrong(rig.device.get(), &AbstractDevice::wrongDataRate);
        rig.openAndStart(250);
        rig.time.advance(4000); // four bad seconds
        QCOMPARE(wrong.count(), 0);
        rig.time.advance(1000); // the fifth
        QCOMPARE(wrong.count(), 1);
        rig.time.advance(10000); // still bad: no repeated alarm, and it keeps streaming
        QCOMPARE(wrong.count(), 1);
        QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);
    }
    {
        Rig rig(QStringLiteral("Talvimark-8"), 8);
        QSignalSpy wrong(rig.device.get(), &AbstractDevice::wrongDataRate);
        rig.openAndStart(250);
        rig.time.advance(20000);
        QCOMPARE(wrong.count(), 0);
        QVERIFY(std::fabs(rig.device->dataRate() - 250.0f) < 10.0f);
    }
}

void TstBleHeadset::confirmedStop_data()
{
    QTest::addColumn<bool>("confirms");
    QTest::newRow("confirmed") << true;
    QTest::newRow("never confirmed") << false;
}

// Stops a streaming headset with or without a confirmation. The stop must write the expected
// descriptor and control values, end the connection and ignore notifications still in flight.
void TstBleHeadset::confirmedStop()
{
    QFETCH(bool, confirms);
    Rig rig(QStringLiteral("Talvimark-8"), 8);
    rig.headset->setConfirmStop(confirms);
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(250);
    rig.time.advance(1000);
    rig.headset->clearWrites();
    const qint64 before = rig.time.now();
    rig.device->stop(); // always true: what stopping does is checked below
    // `took` is read on the manual clock, so any time that passes means `stop` advanced the clock
    // while waiting. It is under 100 ms with a confirmation and about 2000 ms without one.
    const qint64 took = rig.time.now() - before;
    QCOMPARE(rig.device->stopConfirmed(), confirms);
    if (confirms)
        QVERIFY2(took < 100, qPrintable(QString::number(took)));
    else
        QVERIFY2(took >= 2000 && took < 2100, qPrintable(QString::number(took)));
    // Since the writes were cleared just before the stop, each characteristic must have received
    // exactly the one write the stop made.
    QCOMPARE(writesTo(*rig.headset, TalvimarkDevice::dataUuid(), true),
             QList<QByteArray>{QByteArray::fromHex("0000")});
    QCOMPARE(writesTo(*rig.headset, TalvimarkDevice::controlUuid(), false),
             QList<QByteArray>{QByteArray::fromHex("0000")});
    QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
    rig.settle();
    QVERIFY(!rig.headset->isConnected());
    // Notifications still in flight do not bring the stopped device back.
    const int count = data.count();
    rig.time.advance(5000);
    QCOMPARE(data.count(), count);
    QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
}

// A stop before the service is found must leave the headset neither streaming nor connected. A
// later `open` must not bring the device back.
void TstBleHeadset::stopBeforeData()
{
    Rig rig(QStringLiteral("Talvimark-8"), 8);
    rig.device->open();
    QVERIFY(!rig.device->start(250));
    rig.device->stop(); // before the service was even found
    rig.time.advance(3000);
    QVERIFY(!rig.headset->isStreaming());
    QVERIFY(!rig.headset->isConnected());
    QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
    rig.device->open(); // closed for good
    rig.settle();
    QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
}

// A refused connection ends in one `disconnected` and one attempt, with no retry. A link the
// headset drops while streaming also gives exactly one `disconnected`.
void TstBleHeadset::refusedAndLostLink()
{
    {
        Rig rig(QStringLiteral("Talvimark-8"), 8);
        rig.headset->setRefuseConnection(true);
        QSignalSpy disconnected(rig.device.get(), &AbstractDevice::disconnected);
        rig.openAndStart(250);
        QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(rig.headset->connectionAttempts(), 1);
    }
    {
        Rig rig(QStringLiteral("Talvimark-8"), 8);
        QSignalSpy disconnected(rig.device.get(), &AbstractDevice::disconnected);
        rig.openAndStart(250);
        rig.time.advance(500);
        QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);
        rig.headset->disconnectNow();
        rig.settle();
        QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
        QCOMPARE(disconnected.count(), 1);
    }
}

QTEST_GUILESS_MAIN(TstBleHeadset)
#include "tst_bleheadset.moc"
