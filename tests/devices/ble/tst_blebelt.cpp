// The belt device over the simulated belt and EMG sensor: model selection, signed commands,
// calibration, decoding with re-referencing, impedance mode, motion data, LED blink and stop.
#include "blesimfixture.h"

#include "devices/ble/blediscoveryagent.h"
#include "devices/ble/cinchwavedevice.h"
#include "devices/ble/factory/bletransportfactory.h"
#include "devices/ble/protocol/cinchwavemessages.h"
#include "devices/ble/sim/simbelt.h"
#include "devices/ble/talvimarkdevice.h"

#include <QtTest>

#include <memory>

namespace {
// Each Rig has its own transport, so every rig in this file can give its belt this one address
// without two peripherals clashing on a transport.
const QBluetoothAddress Address(QStringLiteral("5A:00:00:00:20:01"));

// The belt is always built with these keys, and the device gets them too unless a test passes
// others. A test that passes different keys makes the device sign with keys the belt does not
// share.
CinchwaveKeys testKeys()
{
    return CinchwaveKeys::fromHex(QStringLiteral("8E2F9A4C1B7D3E605F1A2B3C4D5E6F70"),
                                  QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0"));
}

// One simulated belt on the fixture's manual clock and transport, and a device built from the info
// that belt advertises. The base-class members are constructed before the body runs, so `&time`
// and `transport` are ready when the belt and the device are created.
struct Rig : BleSimFixture
{
    // Kept after it is handed to the transport, so tests can set its signal and inspect the
    // commands and writes it received.
    SimBelt* belt;
    std::unique_ptr<CinchwaveDevice> device;

    // The belt must exist before the device because the device is built from `belt->deviceInfo()`.
    // `deviceKeys` reaches only the device, never the belt.
    Rig(const QString& name, SimBelt::Model model, const CinchwaveKeys& deviceKeys = testKeys())
    {
        belt = new SimBelt(name, model, testKeys(), Address, &time);
        transport.addPeripheral(belt);
        device = std::make_unique<CinchwaveDevice>(belt->deviceInfo(), &transport, deviceKeys);
    }
    // Returns true only if the start took effect before any simulated time passed. A belt start is
    // deferred until its services are found, so here it returns false.
    bool openAndStart(int rate) { return BleSimFixture::openAndStart(*device, rate); }
};
} // namespace

class TstBleBelt : public QObject
{
    Q_OBJECT
private slots:
    void modelSelection_data();
    void modelSelection();
    void startSendsSignedSettings_data();
    void startSendsSignedSettings();
    void wrongKeyRefused();
    void samplesCalibratedAndRereferenced_data();
    void samplesCalibratedAndRereferenced();
    void malformedCalibrationIgnored();
    void impedanceModeAndBack();
    void emgSensor();
    void emgLostPackets();
    void ledBlinkSchedule();
    void stopAndWatchdog();
    void discoveryToStreaming();
};

// Each row maps an advertised name to the expected display name, channel count, impedance support
// and EMG flag. The lowercase rows show that recognising a name ignores case, and the device keeps
// the lowercase text as its name.
void TstBleBelt::modelSelection_data()
{
    QTest::addColumn<QString>("btName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("impedance");
    QTest::addColumn<bool>("emg");
    // The only row without impedance, and one of the rows whose display name differs from the
    // advertised one.
    QTest::newRow("1024 cap") << "CW2-EEG16-1024"
                              << "TM16-Cap (0001)" << 16 << false << false;
    QTest::newRow("21") << "CW2-EEG21-0007"
                        << "CW2-EEG21-0007" << 21 << true << false;
    QTest::newRow("21 lower") << "cw2-eeg21-0007"
                              << "cw2-eeg21-0007" << 21 << true << false;
    QTest::newRow("EMG") << "QELMOR-12"
                         << "QELMOR-12" << 1 << true << true;
    // 1110 and 1171 are one-channel models shown under an ARB name. 1172 just past them falls back
    // to the plain 16-channel model.
    QTest::newRow("ARB") << "CW2-EEG16-1110"
                         << "ARB-1110" << 1 << true << false;
    QTest::newRow("ARB lower") << "CW2-eeg16-1110"
                               << "ARB-1110" << 1 << true << false;
    QTest::newRow("ARB 1171") << "CW2-EEG16-1171"
                              << "ARB-1171" << 1 << true << false;
    QTest::newRow("not ARB 1172") << "CW2-EEG16-1172"
                                  << "CW2-EEG16-1172" << 16 << true << false;
    QTest::newRow("16") << "CW2-EEG16-2000"
                        << "CW2-EEG16-2000" << 16 << true << false;
}

// Every row builds the simulated belt as `Eeg16`. The checks therefore cover only what the device
// derives from the advertised name, not what the peripheral really is.
void TstBleBelt::modelSelection()
{
    QFETCH(QString, btName);
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(bool, impedance);
    QFETCH(bool, emg);
    Rig rig(btName, SimBelt::Eeg16);
    QCOMPARE(rig.device->name(), name);
    // `privateName` keeps the advertised text even when `name()` is replaced, for example
    // "CW2-EEG16-1110" shows as "ARB-1110".
    QCOMPARE(rig.device->privateName(), btName);
    QCOMPARE(rig.device->channelCount(), channels);
    QCOMPARE(rig.device->hasImpedance(), impedance);
    QCOMPARE(rig.device->isEmgSensor(), emg);
    QCOMPARE(rig.device->deviceType(), QStringLiteral("Cinchwave"));
    QVERIFY(rig.device->hasAccelerometer());
    QVERIFY(CinchwaveDevice::isCinchwaveName(btName));
    // Only the one-channel non-EMG rows are checked for the single channel name; the EMG row has
    // one channel too but is skipped.
    if (channels == 1 && !emg)
        QCOMPARE(rig.device->channelNames(), QStringList{"ECG"});
    // The capability's type depends on the name, while `deviceType()` of the device is "Cinchwave"
    // for every row, the EMG one included. For example, "QELMOR-12" gives a capability type of
    // "QELMOR".
    QCOMPARE(CinchwaveDevice::capabilityByDeviceName(btName).deviceType,
             btName.contains("QELMOR") ? QStringLiteral("QELMOR")
             : btName.contains("CW2")  ? QStringLiteral("Cinchwave")
                                       : QString());
    // A headset name is not taken as a belt name, and the bare lowercase "qelmor" gives no valid
    // capability.
    QVERIFY(!CinchwaveDevice::isCinchwaveName(QStringLiteral("Talvimark-8")));
    QVERIFY(!CinchwaveDevice::capabilityByDeviceName(QStringLiteral("qelmor")).isValid());
}

// `requested` is the rate asked of `start`, and `rate` is the one the device ends up with. The
// message is the one settings command the belt must accept.
void TstBleBelt::startSendsSignedSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("rate");
    // 300 Hz is not offered by the 16-channel model: the device settles on 250 Hz and sends the
    // same settings as a 250 Hz start would.
    QTest::newRow("16 at 300") << "CW2-EEG16-2000" << int(SimBelt::Eeg16) << 300
                               << CinchwaveMessages::eegSettings(1, false) << 250;
    QTest::newRow("16 at 500") << "CW2-EEG16-2000" << int(SimBelt::Eeg16) << 500
                               << CinchwaveMessages::eegSettings(2, false) << 500;
    QTest::newRow("21 at 125") << "CW2-EEG21-0001" << int(SimBelt::Eeg21) << 125
                               << CinchwaveMessages::eeg21Settings(0) << 125;
    QTest::newRow("ARB at 1000") << "CW2-EEG16-1110" << int(SimBelt::OneChannel) << 1000
                                 << CinchwaveMessages::eegSettings(3, true) << 1000;
    QTest::newRow("EMG") << "QELMOR-1" << int(SimBelt::EmgSensor) << 1000 << CinchwaveMessages::emgSettings()
                         << 1000;
}

// Opens and starts each model, then checks that the belt verified the single signed settings
// command, began streaming and had the right notifications enabled.
void TstBleBelt::startSendsSignedSettings()
{
    QFETCH(QString, name);
    QFETCH(int, model);
    QFETCH(int, requested);
    QFETCH(QByteArray, message);
    QFETCH(int, rate);
    Rig rig(name, SimBelt::Model(model));
    // After settling, the belt must hold exactly one accepted command and no rejected ones. This
    // shows that the signature made with the shared keys verified.
    QVERIFY(!rig.openAndStart(requested)); // deferred until both services are discovered
    QCOMPARE(rig.belt->rejectedCommands(), 0);
    QCOMPARE(rig.belt->acceptedCommands(), QList<QByteArray>{message});
    QCOMPARE(int(rig.device->samplingRate()), rate);
    QVERIFY(rig.belt->isStreaming());
    QVERIFY(rig.belt->notificationsEnabled(CinchwaveDevice::sampleUuid()));
    // Motion notifications are enabled only on the EMG sensor; the calibration check below holds
    // for the EEG models only.
    QCOMPARE(rig.belt->notificationsEnabled(CinchwaveDevice::motionUuid()), model == SimBelt::EmgSensor);
    QCOMPARE(rig.device->hasCalibration(), model != SimBelt::EmgSensor);
    QVERIFY(rig.device->isWatchdogActive());
    // The transmitted form of a signed settings message: 4 bytes per byte of message and signature.
    const QList<QByteArray> wire = writesTo(*rig.belt, CinchwaveDevice::commandUuid(), false);
    QCOMPARE(wire.size(), 1);
    // With the 32-byte signature, a 10-byte message would be 4 × 42 = 168 bytes on the wire, and
    // only one such write may reach the command characteristic.
    QCOMPARE(wire.first().size(), 4 * (message.size() + 32));
}

// Flipping the lowest bit of the first byte of the device's EEG key makes its signature fail on
// the belt. The belt rejects exactly one command within a second and never streams.
void TstBleBelt::wrongKeyRefused()
{
    CinchwaveKeys wrong = testKeys();
    wrong.eeg[0] = char(wrong.eeg[0] ^ 1);
    Rig rig(QStringLiteral("CW2-EEG16-2000"), SimBelt::Eeg16, wrong);
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(250);
    rig.time.advance(1000);
    QCOMPARE(rig.belt->rejectedCommands(), 1);
    QVERIFY(!rig.belt->isStreaming());
    QCOMPARE(data.count(), 0);

    // Without any key the device sends nothing and says so.
    Rig none(QStringLiteral("CW2-EEG16-2001"), SimBelt::Eeg16, CinchwaveKeys());
    none.device->open();
    none.settle();
    QVERIFY(!none.device->start(250));
    none.settle();
    QVERIFY(writesTo(*none.belt, CinchwaveDevice::commandUuid(), false).isEmpty());
}

// `perBlock` is the number of samples per channel in each `dataReady` block: 4 for the 16-channel
// and one-channel models, 3 for the 21-channel one.
void TstBleBelt::samplesCalibratedAndRereferenced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("perBlock");
    QTest::newRow("16") << "CW2-EEG16-2000" << int(SimBelt::Eeg16) << 16 << 4;
    QTest::newRow("21") << "CW2-EEG21-0001" << int(SimBelt::Eeg21) << 21 << 3;
    QTest::newRow("ARB") << "CW2-EEG16-1110" << int(SimBelt::OneChannel) << 1 << 4;
}

// Streams a signal that varies by channel and sample for one second, then compares every decoded
// value with the signal, after the calibration and re-referencing the device applies.
void TstBleBelt::samplesCalibratedAndRereferenced()
{
    QFETCH(QString, name);
    QFETCH(int, model);
    QFETCH(int, channels);
    QFETCH(int, perBlock);
    Rig rig(name, SimBelt::Model(model));
    // Steps big enough to need every code: small deltas, 16-bit deltas, full values and zeros.
    rig.belt->setSignal([](int c, qint64 n) {
        switch (n % 8) {
        case 3: return 0.0;
        case 5: return 150000.0 - 1000.0 * c;
        case 6: return -300.0 + c;
        default: return 20.0 * c + 0.7 * double(n % 50);
        }
    });
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(250);
    // One second at 250 Hz; the check below asks for only 240 samples, which leaves room for the
    // start.
    rig.time.advance(1000);
    int blocks = 0, bad = 0;
    const auto all = joinedBlocks(data, &blocks, &bad);
    QCOMPARE(bad, 0);
    QCOMPARE(all.size(), channels);
    // The size of the first block shows how many samples each notification carries for this model.
    QCOMPARE(data.first().at(0).value<QVector<QVector<float>>>()[0].size(), perBlock);
    QVERIFY2(all[0].size() >= 240, qPrintable(QString::number(all[0].size())));
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < all[c].size(); ++n) {
            // Sample index n of the joined output is compared with simulated sample n, so the
            // output must start at the belt's first sample with none lost.
            double expected = rig.belt->signal(c, n);
            // On the 21-channel model every channel but index 16 is referenced to channel 16. For
            // c = 0 and n = 5 that gives 150000 − 134000 = 16000, while channel 16 itself stays
            // raw.
            if (channels == 21 && c != 16)
                expected -= rig.belt->signal(16, n);
            // Quantisation of the simulated device, and float resolution at 150 mV.
            QVERIFY2(
                std::fabs(all[c][n] - expected) < 0.03 + 1e-6 * std::fabs(expected),
                qPrintable(QStringLiteral("c%1 n%2: %3 vs %4").arg(c).arg(n).arg(all[c][n]).arg(expected)));
        }
}

// A 100-byte record of repeated bytes is not taken as calibration. The device goes on streaming
// without it instead of failing the start.
void TstBleBelt::malformedCalibrationIgnored()
{
    Rig rig(QStringLiteral("CW2-EEG16-2000"), SimBelt::Eeg16);
    rig.belt->setCalibrationRecord(QByteArray(100, char(0x11)));
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(250);
    rig.time.advance(500);
    QVERIFY(!rig.device->hasCalibration());
    QVERIFY(data.count() > 0); // streams on, uncalibrated
}

// Switches a streaming belt into impedance mode and back. The reports must arrive once a second,
// survive the watchdog and carry the configured values, and the stream must resume afterwards with
// the original settings.
void TstBleBelt::impedanceModeAndBack()
{
    Rig rig(QStringLiteral("CW2-EEG16-2000"), SimBelt::Eeg16);
    QVector<double> ohms(16);
    for (int i = 0; i < 16; ++i)
        ohms[i] = i == 5 ? -1.0 : 1000.0 * (i + 1);
    rig.belt->setImpedances(ohms);
    QSignalSpy impedances(rig.device.get(), &AbstractDevice::impedanceFetched);
    QSignalSpy disconnected(rig.device.get(), &AbstractDevice::disconnected);
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(500);
    rig.time.advance(1000);
    rig.device->measureImpedance(true);
    rig.settle();
    QVERIFY(rig.belt->isMeasuringImpedance());
    QVERIFY(!rig.device->isStreaming());
    // Skipping the first accepted command (the start's settings), the belt must have received a
    // stop and then the impedance settings, in that order.
    QCOMPARE(rig.belt->acceptedCommands().mid(1),
             (QList<QByteArray>{CinchwaveMessages::stop(), CinchwaveMessages::impedanceSettings()}));
    // The first report comes exactly 1000 ms after the switch (none at 999 ms). Five more seconds
    // give five more, so six in all.
    rig.time.advance(999);
    QCOMPARE(impedances.count(), 0);
    rig.time.advance(1);
    QCOMPARE(impedances.count(), 1);
    rig.time.advance(5000); // well past the watchdog's limit: impedance mode is not a stall
    QCOMPARE(impedances.count(), 6);
    const QList<double> z = impedances.last().at(0).value<QList<double>>();
    QCOMPARE(z.size(), 16);
    for (int i = 0; i < 16; ++i)
        QVERIFY2(std::fabs(z[i] - ohms[i]) < 0.05, qPrintable(QStringLiteral("%1: %2").arg(i).arg(z[i])));
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(rig.device->connectionState(), ConnectionStates::CONNECTED);

    const int before = data.count();
    // Leaving impedance mode resends the same settings the 500 Hz start used, and rearms the
    // watchdog. No further impedance reports arrive.
    rig.device->measureImpedance(false);
    rig.time.advance(1000);
    QVERIFY(!rig.belt->isMeasuringImpedance());
    QVERIFY(rig.belt->isStreaming());
    QCOMPARE(rig.belt->acceptedCommands().last(), CinchwaveMessages::eegSettings(2, false));
    QCOMPARE(rig.belt->rate(), 500);
    QVERIFY(data.count() > before);
    QCOMPARE(impedances.count(), 6);
    QVERIFY(rig.device->isWatchdogActive());
}

// The EMG sensor streams one channel plus three motion channels, and both are compared value for
// value with the simulated signals.
void TstBleBelt::emgSensor()
{
    Rig rig(QStringLiteral("QELMOR-1"), SimBelt::EmgSensor);
    // A spike of 300 every tenth sample, otherwise −2·(n mod 10); for example n = 7 gives −14. In
    // the motion signal, channel 1 at n = 3 gives 200 − 20 = 180.
    rig.belt->setSignal([](int, qint64 n) { return n % 10 == 0 ? 300.0 : -2.0 * double(n % 10); });
    rig.belt->setMotionSignal([](int c, qint64 n) { return 100.0 * (c + 1) + (n % 3 ? 500.0 : -20.0); });
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    QSignalSpy motion(rig.device.get(), &AbstractDevice::accelerometerDataReady);
    rig.openAndStart(1000);
    rig.time.advance(1000);
    int bad = 0;
    const auto emg = joinedBlocks(data, nullptr, &bad);
    QCOMPARE(bad, 0);
    QCOMPARE(emg.size(), 1);
    // 32 samples per notification. One second at 1000 Hz must give at least 960, and the values
    // must match within 0.006.
    QCOMPARE(data.first().at(0).value<QVector<QVector<float>>>()[0].size(), 32);
    QVERIFY(emg[0].size() >= 960);
    for (int n = 0; n < emg[0].size(); ++n)
        QVERIFY2(std::fabs(emg[0][n] - rig.belt->signal(0, n)) < 0.006, qPrintable(QString::number(n)));
    const auto xyz = joinedBlocks(motion, nullptr, &bad);
    QCOMPARE(bad, 0);
    QCOMPARE(xyz.size(), 3);
    QVERIFY(xyz[0].size() >= 96);
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < xyz[c].size(); ++n)
            QVERIFY2(std::fabs(xyz[c][n] - (100.0 * (c + 1) + (n % 3 ? 500.0 : -20.0))) < 0.04,
                     qPrintable(QStringLiteral("c%1 n%2").arg(c).arg(n)));
    // The impedance mode does not exist on the sensor.
    rig.device->measureImpedance(true);
    rig.settle();
    QVERIFY(rig.device->isStreaming());
}

void TstBleBelt::emgLostPackets()
{
    // The sensor numbers its sample packets; runs dropped on the way are reported packet for
    // packet. The EEG models' packets carry no counter (nothing to report there).
    Rig rig(QStringLiteral("QELMOR-1"), SimBelt::EmgSensor);
    // With manual streaming only `sendPackets` produces notifications, so the test controls
    // exactly which packets are dropped.
    rig.belt->setManualStreaming(true);
    QSignalSpy lost(rig.device.get(), &AbstractDevice::packetsLost);
    QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
    rig.openAndStart(1000);
    const QVector<int> runs{1, 5, 40, 1000};
    rig.belt->sendPackets(3);
    // For each run, the first `run` packets of a batch of `run + 2` are dropped and the last two
    // arrive. That gives 3 + 2·4 = 11 blocks, and one loss report per run with its exact length,
    // the run of 1000 included.
    for (int run : runs) {
        rig.belt->dropNotifications(run);
        rig.belt->sendPackets(run + 2);
    }
    rig.settle();
    QVector<int> reported;
    for (const QList<QVariant>& args : lost)
        reported << args.at(0).toInt();
    QCOMPARE(reported, runs);
    QCOMPARE(data.count(), 3 + 2 * runs.size());
}

// One "blink" command produces twelve LED writes 500 ms apart. The even-numbered ones before the
// last are green and the others off, and the twelfth, at 5500 ms, is blue.
void TstBleBelt::ledBlinkSchedule()
{
    Rig rig(QStringLiteral("QELMOR-1"), SimBelt::EmgSensor);
    rig.openAndStart(1000);
    const qint64 t0 = rig.time.now();
    rig.device->customCommand(QStringLiteral("blink"));
    rig.time.advance(6000);
    const QList<SimBelt::Led> leds = rig.belt->ledWrites();
    QCOMPARE(leds.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(leds[i].timeMs - t0, qint64(500 * i));
        const bool last = i == 11;
        const bool green = !last && i % 2 == 0;
        QCOMPARE(int(leds[i].r), 0);
        QCOMPARE(int(leds[i].g), green ? 0xFF : 0);
        QCOMPARE(int(leds[i].b), last ? 0xFF : 0);
    }
    // Not a command of the EEG models, and other texts do nothing.
    Rig eeg(QStringLiteral("CW2-EEG16-2000"), SimBelt::Eeg16);
    eeg.openAndStart(250);
    eeg.device->customCommand(QStringLiteral("blink"));
    rig.device->customCommand(QStringLiteral("glow"));
    eeg.time.advance(6000);
    rig.time.advance(6000);
    QVERIFY(eeg.belt->ledWrites().isEmpty());
    QCOMPARE(rig.belt->ledWrites().size(), 12);
}

void TstBleBelt::stopAndWatchdog()
{
    {
        Rig rig(QStringLiteral("CW2-EEG21-0001"), SimBelt::Eeg21);
        QSignalSpy data(rig.device.get(), &AbstractDevice::dataReady);
        rig.openAndStart(250);
        rig.time.advance(500);
        // Clearing first makes the descriptor check below see only the writes that the stop makes.
        rig.belt->clearWrites();
        rig.device->stop(); // always true: what stopping does is checked below
        rig.settle();
        QCOMPARE(rig.belt->acceptedCommands().last(), CinchwaveMessages::stop());
        QVERIFY(!rig.belt->isStreaming());
        QCOMPARE(writesTo(*rig.belt, CinchwaveDevice::sampleUuid(), true),
                 QList<QByteArray>{QByteArray::fromHex("0000")});
        // After a stop the device reports itself not connected even before `close`, and no data
        // arrives over the next two seconds.
        QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
        const int count = data.count();
        rig.time.advance(2000);
        QCOMPARE(data.count(), count);
        rig.device->close();
        rig.settle();
        QVERIFY(!rig.belt->isConnected());
    }
    {
        // A belt that stalls after two seconds of streaming must be noticed by the watchdog within
        // five seconds. The watchdog reports one disconnect and stops the belt.
        Rig rig(QStringLiteral("CW2-EEG16-2000"), SimBelt::Eeg16);
        QSignalSpy disconnected(rig.device.get(), &AbstractDevice::disconnected);
        rig.openAndStart(250);
        rig.time.advance(2000);
        rig.belt->setStalled(true);
        rig.time.advance(5000);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(rig.device->connectionState(), ConnectionStates::NOT_CONNECTED);
        QVERIFY(!rig.belt->isStreaming()); // the watchdog's stop sent the stop command
    }
}

// The five default peripherals are each matched to a device class by name, then opened and started
// on one shared transport and clock.
void TstBleBelt::discoveryToStreaming()
{
    // What the application does with --simulate-ble: discover, pick the class by name, start.
    BleSimFixture sim;
    BleTransportFactory::addDefaultPeripherals(&sim.transport, testKeys());
    std::unique_ptr<BleDiscoveryAgent> agent(sim.transport.createDiscoveryAgent(nullptr));
    QSignalSpy found(agent.get(), &BleDiscoveryAgent::deviceDiscovered);
    QSignalSpy finished(agent.get(), &BleDiscoveryAgent::finished);
    agent->start();
    sim.settle();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(found.count(), 5);
    std::vector<std::unique_ptr<AbstractDevice>> devices;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QBluetoothDeviceInfo& info : agent->discoveredDevices()) {
        const QString name = info.name();
        // The belt check comes first, so a name that both checks accepted would get the belt
        // class.
        QVERIFY(CinchwaveDevice::isCinchwaveName(name) || TalvimarkDevice::isTalvimarkName(name));
        if (CinchwaveDevice::isCinchwaveName(name))
            devices.push_back(std::make_unique<CinchwaveDevice>(info, &sim.transport, testKeys()));
        else
            devices.push_back(std::make_unique<TalvimarkDevice>(info, &sim.transport));
        spies.push_back(std::make_unique<QSignalSpy>(devices.back().get(), &AbstractDevice::dataReady));
        devices.back()->open();
        // The result of `start` is ignored because each start is deferred until discovery. The
        // one-second advance below must cover every deferral and enough data for each device.
        devices.back()->start(250);
    }
    sim.time.advance(1000);
    for (size_t i = 0; i < devices.size(); ++i) {
        QVERIFY2(spies[i]->count() > 0, qPrintable(devices[i]->name()));
        QCOMPARE(devices[i]->connectionState(), ConnectionStates::CONNECTED);
        int bad = 0;
        // Every device's joined blocks must have as many channels as it reports, with no block out
        // of shape.
        QCOMPARE(joinedBlocks(*spies[i], nullptr, &bad).size(), devices[i]->channelCount());
        QCOMPARE(bad, 0);
    }
    for (auto& d : devices)
        d->stop();
}

QTEST_GUILESS_MAIN(TstBleBelt)
#include "tst_blebelt.moc"
