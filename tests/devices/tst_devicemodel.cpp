/*
 * Tests the device model without hardware. StubDevice turns every hardware call into a no-op,
 * which leaves AbstractDevice's own behaviour under test: sample emission, the connection-state
 * signals, the battery level and the sample counter. Counter tests inject a clock that reads a
 * local variable, so the rate windows are exact. DeviceInfo is checked through its JSON form.
 * AmplifierChannel is checked through its JSON, text-line, column and offered-filter-value forms.
 */
#include "devices/abstractdevice.h"
#include "devices/amplifierchannel.h"
#include "devices/deviceinfo.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {
// The smallest concrete device: lets the tests reach the base class's behaviour.
class StubDevice : public AbstractDevice
{
    Q_OBJECT
public:
    using AbstractDevice::setConnected;
    using AbstractDevice::setConnectedState;
    // Open, close, start and stop do nothing and report success, so every signal in these tests
    // comes from the base class.
    void open() override {}
    void close() override {}
    bool start(int) override { return true; }
    bool stop() override { return true; }
    bool hasBattery() override { return false; }
    bool hasImpedance() override { return false; }
    QString deviceType() override { return QStringLiteral("Stub"); }
    QString deviceVersion() override { return QStringLiteral("1"); }
};

// Builds a block of channels rows with samples values each, all 1.0; the counter counts the length
// of a row, not rows times samples.
QVector<QVector<float>> block(int channels, int samples)
{
    return QVector<QVector<float>>(channels, QVector<float>(samples, 1.0f));
}
} // namespace

class TestDeviceModel : public QObject
{
    Q_OBJECT
private slots:
    void emitSampleCountsAndConnects();
    void emitSampleEdgeBlocks();
    void signalOrderOnFirstBlock();
    void batteryLevel();
    void connectedStateTransitions_data();
    void connectedStateTransitions();
    void dataRateOverWindow();
    void dataRateWithoutSpan();
    void deviceInfoJson();
    void channelJsonRoundTrip();
    void channelTextForm();
    void channelTextParsing_data();
    void channelTextParsing();
    void channelTypeText();
    void channelColumnsAndOfferedValues();
    void channelFilters();
};

void TestDeviceModel::emitSampleCountsAndConnects()
{
    StubDevice d;
    qint64 now = 1'000'000;
    // The lambda captures now by reference, so advancing now moves the counter's clock between
    // blocks.
    d.counter()->setClock([&] { return now; });
    QSignalSpy data(&d, &AbstractDevice::dataReady);
    QSignalSpy connected(&d, &AbstractDevice::connected);
    d.emitSample(block(4, 10));
    now += 50;
    d.emitSample(block(4, 12));
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.at(1).at(0).value<QVector<QVector<float>>>().first().size(), 12);
    QCOMPARE(connected.count(), 1); // only the first block connects
    QCOMPARE(d.connectionState(), ConnectionStates::CONNECTED);
    // Two blocks of 10 and 12 samples per channel give 22, not 4 × 22, and one entry per block.
    QCOMPARE(d.counter()->totalSamples(), qint64(22));
    QCOMPARE(d.counter()->lastTime(), now);
    QCOMPARE(d.counter()->entries().size(), 2);
}

void TestDeviceModel::emitSampleEdgeBlocks()
{
    StubDevice d;
    QSignalSpy data(&d, &AbstractDevice::dataReady);
    QSignalSpy state(&d, &AbstractDevice::connectionStateChanged);
    // An empty outer vector is ignored entirely: no data, no state change.
    d.emitSample({});
    QCOMPARE(data.count(), 0);
    QCOMPARE(state.count(), 0);
    QCOMPARE(d.connectionState(), ConnectionStates::NOT_CONNECTED);

    // The per-channel sample count here is zero, so the counter gets neither samples nor an entry,
    // yet the block still counts as arrival of data.
    d.emitSample(block(3, 0)); // channels without samples: emitted, connects, not counted
    QCOMPARE(data.count(), 1);
    QCOMPARE(state.count(), 1);
    QCOMPARE(d.connectionState(), ConnectionStates::CONNECTED);
    QCOMPARE(d.counter()->totalSamples(), qint64(0));
    QVERIFY(d.counter()->entries().isEmpty());

    QSignalSpy acc(&d, &AbstractDevice::accelerometerDataReady);
    d.emitAccelerometerSample({});
    // Only the non-empty accelerometer block is emitted, and accelerometer data never feeds the
    // sample counter.
    d.emitAccelerometerSample(block(3, 5));
    QCOMPARE(acc.count(), 1);
    QCOMPARE(d.counter()->totalSamples(), qint64(0));
}

void TestDeviceModel::signalOrderOnFirstBlock()
{
    StubDevice d;
    QStringList order;
    connect(&d, &AbstractDevice::dataReady, [&] { order << "dataReady"; });
    connect(&d, &AbstractDevice::connectionStateChanged, [&] { order << "stateChanged"; });
    connect(&d, &AbstractDevice::connected, [&] { order << "connected"; });
    d.emitSample(block(1, 1));
    // On the first block, data goes out before the state change, and the state change before
    // connected.
    QCOMPARE(order, (QStringList{"dataReady", "stateChanged", "connected"}));
}

void TestDeviceModel::batteryLevel()
{
    StubDevice d;
    // The level starts at -1; values above 100 are clamped, and setting the level it already has
    // emits nothing.
    QCOMPARE(d.batteryLevel(), -1);
    QSignalSpy spy(&d, &AbstractDevice::batteryLevelUpdated);
    d.setBatteryLevel(150);
    QCOMPARE(d.batteryLevel(), 100);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 100);
    d.setBatteryLevel(100);
    QCOMPARE(spy.count(), 1);
    // -1 is accepted again after a real level and counts as a change.
    d.setBatteryLevel(-1);
    QCOMPARE(d.batteryLevel(), -1);
    QCOMPARE(spy.count(), 2);
}

void TestDeviceModel::connectedStateTransitions_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("signalsEmitted");
    using namespace ConnectionStates;
    // Each row is the starting state, the target state and the signals expected in order; a change
    // into CONNECTED or NOT_CONNECTED adds connected or disconnected after the state signal, and
    // an unchanged state emits nothing.
    QTest::newRow("not connected -> awaiting")
        << int(NOT_CONNECTED) << int(AWAITING_CONNECTION) << QStringList{"state"};
    QTest::newRow("awaiting -> connected")
        << int(AWAITING_CONNECTION) << int(CONNECTED) << QStringList{"state", "connected"};
    QTest::newRow("connected -> not connected")
        << int(CONNECTED) << int(NOT_CONNECTED) << QStringList{"state", "disconnected"};
    QTest::newRow("same state") << int(CONNECTED) << int(CONNECTED) << QStringList{};
}

void TestDeviceModel::connectedStateTransitions()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, signalsEmitted);
    StubDevice d;
    d.setConnectedState(ConnectionState(from));
    QStringList seen;
    connect(&d, &AbstractDevice::connectionStateChanged, [&] { seen << "state"; });
    connect(&d, &AbstractDevice::connected, [&] { seen << "connected"; });
    connect(&d, &AbstractDevice::disconnected, [&] { seen << "disconnected"; });
    d.setConnectedState(ConnectionState(to));
    QCOMPARE(seen, signalsEmitted);
    QCOMPARE(int(d.connectionState()), to);

    StubDevice e;
    // setConnected(bool) maps onto the two end states only.
    e.setConnected(true);
    QCOMPARE(e.connectionState(), ConnectionStates::CONNECTED);
    e.setConnected(false);
    QCOMPARE(e.connectionState(), ConnectionStates::NOT_CONNECTED);
}

void TestDeviceModel::dataRateOverWindow()
{
    StubDevice d;
    qint64 now = 5'000'000;
    d.counter()->setClock([&] { return now; });
    // 125 Hz delivered as 6 or 7 samples every 50 ms for 10 s, then read the rate.
    double carry = 0.0;
    struct Arrival
    {
        qint64 t;
        int n;
    };
    QVector<Arrival> arrivals;
    for (int tick = 0; tick < 200; ++tick) {
        now += 50;
        // 50 ms at 0.125 samples per ms is 6.25, and the carry keeps the fraction: ticks give 6,
        // 6, 6, then 7.0 → 7, so 25 samples per 200 ms, 125 Hz.
        const double x = 50 * 0.125 + carry;
        const int n = int(x);
        carry = x - n;
        d.emitSample(block(2, n));
        arrivals.append({now, n});
    }
    // Oracle: the entries at or after now - 3000 ms, summed, over the span from the first of them.
    qint64 sum = 0, first = -1;
    // The oracle assumes a 3000 ms window with its lower edge included. At tick 200, ticks 140 to
    // 200 qualify: 61 entries, 16 of them sevens, so 382 samples. The first of them is exactly
    // 3000 ms old, giving 382 × 1000 / 3000 ≈ 127.3 Hz, inside the 3 Hz tolerance.
    for (const Arrival& a : arrivals)
        if (a.t >= now - 3000) {
            if (first < 0)
                first = a.t;
            sum += a.n;
        }
    QCOMPARE(d.dataRate(), float(double(sum) * 1000.0 / double(now - first)));
    QVERIFY(std::fabs(d.dataRate() - 125.0f) < 3.0f);
    // Old entries are dropped as new blocks arrive.
    QVERIFY(d.counter()->entries().size() <= 3000 / 50 + 2);

    // Entries are measured against the clock at read time, so a silent gap lowers the rate to 0
    // without any new block.
    now += 10'000; // nothing within the window any more
    QCOMPARE(d.dataRate(), 0.0f);
    // reset sets a new window and zeroes the total.
    d.counter()->reset(1000);
    QCOMPARE(d.counter()->windowMs(), 1000);
    QCOMPARE(d.counter()->totalSamples(), qint64(0));
    d.counter()->reset(0); // a window below 1 ms keeps the old one
    QCOMPARE(d.counter()->windowMs(), 1000);
}

void TestDeviceModel::dataRateWithoutSpan()
{
    StubDevice d;
    qint64 now = 1000;
    d.counter()->setClock([&] { return now; });
    QCOMPARE(d.dataRate(), 0.0f);
    d.emitSample(block(1, 10));
    // With a single entry the span is zero, and the rate is 0 rather than a division by zero.
    QCOMPARE(d.dataRate(), 0.0f); // the only entry is "now": no span to divide by
}

void TestDeviceModel::deviceInfoJson()
{
    const QJsonObject def = DeviceInfo().toJson();
    // The defaults are 8 preferred channels, 0 maximum channels and battery -1, in exactly seven
    // keys.
    QCOMPARE(def.value("preferredChannelCount").toInt(), 8);
    QCOMPARE(def.value("maxChannels").toInt(), 0);
    QCOMPARE(def.value("battery").toInt(), -1);
    QVERIFY(def.value("channelModes").isArray());
    QVERIFY(def.value("channelModes").toArray().isEmpty());
    QCOMPARE(def.keys().size(), 7);

    DeviceInfo info(QStringLiteral("Headset-12"), QStringLiteral("Talvimark"));
    info.serialNumber = QStringLiteral("SN1");
    info.channelCount = 4;
    // The modes are given out of order; the JSON lists them by ascending channel count (1, 4, 8).
    info.channelModes = {{8, 125.0f}, {1, 1000.0f}, {4, 125.0f}};
    const QJsonObject o = info.toJson();
    QCOMPARE(o.value("name").toString(), QStringLiteral("Headset-12"));
    QCOMPARE(o.value("serialNumber").toString(), QStringLiteral("SN1"));
    QCOMPARE(o.value("model").toString(), QStringLiteral("Talvimark"));
    const QJsonArray modes = o.value("channelModes").toArray();
    QCOMPARE(modes.size(), 3);
    QCOMPARE(modes.at(0).toObject().value("channels").toInt(), 1);
    QCOMPARE(modes.at(0).toObject().value("frequency").toDouble(), 1000.0);
    QCOMPARE(modes.at(2).toObject().value("channels").toInt(), 8);
    // channelCount is set above but is not part of the JSON form.
    QVERIFY(!o.contains("channelCount"));
}

void TestDeviceModel::channelJsonRoundTrip()
{
    AmplifierChannel c(3, 0.5f, ChannelTypes::ECG);
    c.setName(QStringLiteral("ECG1"));
    c.setGroup1(7);
    c.setGroup2(136);
    c.setLPF(70.0f);
    c.setHPF(0.3f);
    c.setBSF(50.0f);
    const QJsonObject json = c.toJson();
    // Compared with 0.3f widened to double, because the float stored for 0.3 is not the double
    // 0.3.
    QCOMPARE(json.value("filters").toObject().value("HPF").toDouble(), double(0.3f));
    AmplifierChannel back(json);
    QCOMPARE(back.getIndex(), 3);
    QCOMPARE(back.getName(), QStringLiteral("ECG1"));
    QCOMPARE(back.getType(), ChannelTypes::ECG);
    QCOMPARE(back.getScale(), 0.5f);
    QCOMPARE(back.getGroup1(), 7u);
    QCOMPARE(back.getGroup2(), 136u);
    QCOMPARE(back.getLPF(), 70.0f);
    QCOMPARE(back.getHPF(), 0.3f);
    QCOMPARE(back.getBSF(), 50.0f);

    // Every key is absent, so each field reads as 0; type 0 is EEG.
    AmplifierChannel empty{QJsonObject()}; // every key absent: defaults of 0
    QCOMPARE(empty.getIndex(), 0);
    QCOMPARE(empty.getScale(), 0.0f);
    QCOMPARE(empty.getType(), ChannelTypes::EEG);
}

void TestDeviceModel::channelTextForm()
{
    AmplifierChannel c(2, 0.05f, ChannelTypes::EOG);
    c.setName(QStringLiteral("Fp1"));
    c.setGroup1(1);
    c.setGroup2(2);
    c.setLPF(40.0f);
    c.setHPF(0.5f);
    c.setBSF(50.0f);
    QCOMPARE(c.makeTextView(),
             QStringLiteral("index=2;name=Fp1;type=EOG;g1=1;g2=2;scale=0.05;LPF=40;HPF=0.5;BSO=50\n"));
    c.setScale(1234567.0f);
    // The scale is written to six significant digits, so 1234567 becomes 1.23457e+06 and loses
    // precision in text.
    QVERIFY(c.makeTextView().contains(QStringLiteral("scale=1.23457e+06;")));

    AmplifierChannel back(c.makeTextView());
    // Parsing a line and writing it out again reproduces that line.
    QCOMPARE(back.makeTextView(), c.makeTextView());
}

void TestDeviceModel::channelTextParsing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("changes");
    // Lines with fewer than seven fields leave the channel untouched. With seven or more, the
    // fields are read by position and their keys are not checked.
    QTest::newRow("six fields: unchanged") << "index=4;name=X;type=ECG;g1=1;g2=2;scale=3" << false;
    QTest::newRow("nine fields, keys misspelt: taken by position")
        << "idx=4;nme=X;typ=ECG;a=1;b=2;c=3;d=30;e=1;f=60\n"
        << true;
    QTest::newRow("seven fields") << "index=4;name=X;type=ECG;g1=1;g2=2;scale=3;LPF=30" << true;
}

void TestDeviceModel::channelTextParsing()
{
    QFETCH(QString, line);
    QFETCH(bool, changes);
    AmplifierChannel c;
    c.setName(QStringLiteral("orig"));
    c.parseStringData(line);
    if (!changes) {
        QCOMPARE(c.getName(), QStringLiteral("orig"));
        QCOMPARE(c.getIndex(), 0);
        // The unchanged case still shows the default-constructed index 0 and scale 1.
        QCOMPARE(c.getScale(), 1.0f);
        return;
    }
    QCOMPARE(c.getIndex(), 4);
    QCOMPARE(c.getName(), QStringLiteral("X"));
    QCOMPARE(c.getType(), ChannelTypes::ECG);
    QCOMPARE(c.getGroup1(), 1u);
    QCOMPARE(c.getGroup2(), 2u);
    QCOMPARE(c.getScale(), 3.0f);
    QCOMPARE(c.getLPF(), 30.0f);
    // Eight separators means nine fields, so HPF and BSF are read too.
    if (line.count(';') == 8) {
        QCOMPARE(c.getHPF(), 1.0f);
        QCOMPARE(c.getBSF(), 60.0f); // the trailing line feed is ignored
    }
}

void TestDeviceModel::channelTypeText()
{
    AmplifierChannel c;
    // The position of each text in this list is its enum value, EEG = 0 through Temp = 7.
    const QStringList texts{"EEG", "ECG", "EMG", "EOG", "Resp", "GSR", "PPG", "Temp"};
    for (int i = 0; i < texts.size(); ++i) {
        c.setTextChannelType(texts[i]);
        QCOMPARE(int(c.getType()), i);
        QCOMPARE(c.getTextType(), texts[i]);
    }
    c.setTextChannelType(QStringLiteral("eeg")); // no case folding: unknown text gives EEG
    QCOMPARE(c.getType(), ChannelTypes::EEG);
    // Even a channel that was ECG falls back to EEG on unknown text: the text replaces the type
    // and never leaves it as it was.
    c.setType(ChannelTypes::ECG);
    c.setTextChannelType(QStringLiteral("ecg"));
    QCOMPARE(c.getType(), ChannelTypes::EEG);
    // A value past the last type has no text.
    QCOMPARE(ChannelTypes::toText(ChannelType(8)), QString());
}

void TestDeviceModel::channelColumnsAndOfferedValues()
{
    AmplifierChannel c(5, 2.0f, ChannelTypes::EMG);
    c.setName(QStringLiteral("M1"));
    c.setHPF(1.0f);
    c.setLPF(35.0f);
    // The columns are index, type, name, group 1, group 2, scale, HPF, LPF and BSF; a column
    // outside 0 to 8 gives an empty string.
    const QStringList expected{"5", "EMG", "M1", "0", "0", "2", "1", "35", "0"};
    for (int col = 0; col < expected.size(); ++col)
        QCOMPARE(c.getTextValue(col), expected[col]);
    QCOMPARE(c.getTextValue(9), QString());
    QCOMPARE(c.getTextValue(-1), QString());

    // The group list holds "0" to "136", which is 137 entries.
    QCOMPARE(AmplifierChannel::st_GroupRange.size(), 137);
    QCOMPARE(AmplifierChannel::st_GroupRange.first(), QStringLiteral("0"));
    QCOMPARE(AmplifierChannel::st_GroupRange.last(), QStringLiteral("136"));
    QCOMPARE(AmplifierChannel::st_HPFRange, (QStringList{"0", "0.5", "1", "2", "5", "10", "20", "50"}));
    // A current LPF value that is not among the offered values is appended after them, so 35 sits
    // at index 7. The current-index getters find HPF 1 at index 2 of the HPF list and BSF 0 at
    // index 0.
    QCOMPARE(c.getLPFValues(), (QStringList{"0", "20", "30", "40", "50", "60", "70", "35"}));
    QCOMPARE(c.getCurrentIndexLPF(), 7);
    QCOMPARE(c.getCurrentIndexHPF(), 2);
    QCOMPARE(c.getCurrentIndexBSF(), 0);
    c.setLPF(35.0f); // already offered: not added twice
    QCOMPARE(c.getLPFValues().size(), 8);
    // Comparing a channel with a string matches the name, case-sensitively.
    QVERIFY(c == QStringLiteral("M1"));
    QVERIFY(!(c == QStringLiteral("m1")));
}

// A channel carries its filter values and sampling frequency only (the montage builds the
// filters from them): copies and setFilterData carry the values over.
void TestDeviceModel::channelFilters()
{
    AmplifierChannel c(0, 1.0f, ChannelTypes::EEG);
    c.setSamplingFrequency(250.0f);
    c.setLPF(40.0f);
    c.setHPF(1.0f);
    c.setBSF(50.0f);

    // The pointer constructor copies the filter values and the sampling frequency.
    AmplifierChannel copy(&c);
    QCOMPARE(copy.getLPF(), 40.0f);
    QCOMPARE(copy.getHPF(), 1.0f);
    QCOMPARE(copy.getBSF(), 50.0f);
    QCOMPARE(copy.getSamplingFrequency(), 250.0f);

    AmplifierChannel other;
    other.setSamplingFrequency(500.0f);
    // Only the three filter values move across; the receiving channel keeps its own 500 Hz
    // sampling frequency.
    other.setFilterData(c.getFilterRef()); // only the three values
    QCOMPARE(other.getLPF(), 40.0f);
    QCOMPARE(other.getHPF(), 1.0f);
    QCOMPARE(other.getBSF(), 50.0f);
    QCOMPARE(other.getSamplingFrequency(), 500.0f);
    QCOMPARE(other.getTextFilterView(), QStringLiteral("LP:40 HP:1 BS:50"));
}

QTEST_GUILESS_MAIN(TestDeviceModel)
#include "tst_devicemodel.moc"
