/*
 * Tests the signal-generator virtual device by driving its data timer by hand with a clock the
 * test controls, then checking the samples it emits against reference formulas. Harness owns one
 * device, injects a clock that returns its `now` field, and appends every dataReady block to
 * per-channel buffers while recording each block's size. A test configures a harness and then
 * calls run or collect; the first tick after configuring only records the time. The random
 * sequence and the sine sample counter are process-wide, so init and several tests call
 * resetSharedState before exact sample values are compared.
 */
#include "devices/generatorvirtualdevice.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {
// Used only to build the reference sines the emitted samples are compared with.
constexpr double kPi = 3.14159265358979323846;

// Drives a generator with a test clock and collects everything it emits.
struct Harness
{
    GeneratorVirtualDevice device;
    // The injected clock returns this value in milliseconds, so time moves only when a test
    // advances it.
    qint64 now = 1'700'000'000'000;
    // One buffer per channel, holding every block the device emitted, in order.
    QVector<QVector<float>> all;
    // Samples per channel of each emitted block, one entry per block.
    QVector<int> perTick;

    Harness()
    {
        device.setClock([this] { return now; });
        // The functor connection has no context object, so it runs inside the emit, before
        // onDataTimer returns; a test can read `all` right after a tick.
        QObject::connect(&device, &AbstractDevice::dataReady, [this](const QVector<QVector<float>>& b) {
            // Resized on the first block and whenever the channel count changes. Channels added
            // later start empty, so their buffers can be shorter than the older ones.
            if (all.size() != b.size())
                all.resize(b.size());
            for (int c = 0; c < b.size(); ++c)
                all[c] += b[c];
            // Every block is taken to have at least one channel, since first() is read without a
            // check.
            perTick << b.first().size();
        });
    }
    // Channel names are C1..Cn. The last argument is the second frequency for DoubleSine and the
    // modulation frequency for ModulatedSine.
    void configure(float fs, float base, float inc, float amp, int channels, int type, float second = 0.0f)
    {
        QStringList names;
        for (int c = 0; c < channels; ++c)
            names << QStringLiteral("C%1").arg(c + 1);
        device.setSettings(fs, base, inc, amp, names, type, second);
    }
    // The first tick only records the time.
    void run(int ticks, int periodMs = 50)
    {
        for (int i = 0; i < ticks; ++i) {
            device.onDataTimer();
            now += periodMs;
        }
    }
    // The first run(1) is the time-recording tick. The loop can overshoot, because a tick emits a
    // whole block: at 125 Hz with 50 ms ticks, collect(5) ends with 6 samples.
    void collect(int samplesPerChannel)
    {
        run(1);
        while (all.isEmpty() || all.first().size() < samplesPerChannel)
            run(1);
    }
};
} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, so every test starts at the beginning of the
    // shared random sequence and sine counter.
    void init() { GeneratorVirtualDevice::resetSharedState(); }
    void identity();
    void firstTickOnlyRecordsTime();
    void keepsRateWithJitteryClock();
    void alternatingTickSizes();
    void sineShape();
    void doubleAndModulatedSine();
    void sawShape_data();
    void sawShape();
    void meanderShape();
    void zeroFrequencyIsFlat_data();
    void zeroFrequencyIsFlat();
    void randomIsReproducible();
    void ecgBeats();
    void phasesRestartOnChannelCountChange();
    void startStop();
    void fromSettingsObject();
    void randomSequenceSharedAcrossThreads();
    void sineCounterSharedAcrossThreads();
};

void TestGenerator::identity()
{
    GeneratorVirtualDevice d;
    QCOMPARE(d.name(), QStringLiteral("GeneratorDevice"));
    QCOMPARE(d.deviceType(), QStringLiteral("GeneratorDevice"));
    QCOMPARE(d.deviceVersion(), QStringLiteral("1"));
    QVERIFY(!d.hasBattery() && !d.hasImpedance() && !d.hasAccelerometer());
    QCOMPARE(d.signalType(), GeneratorTypes::Random);
    QCOMPARE(d.amplitude(), 250.0f);
    QCOMPARE(d.baseFrequency(), 10.0f);
}

// Only the second tick emits, because the first has no earlier time to measure from. The later
// configure discards the stored time, so even a 5 s gap produces no block on the next tick.
void TestGenerator::firstTickOnlyRecordsTime()
{
    Harness h;
    h.configure(125, 10, 0, 100, 2, GeneratorTypes::Sine);
    QSignalSpy spy(&h.device, &AbstractDevice::dataReady);
    h.device.onDataTimer();
    QCOMPARE(spy.count(), 0);
    h.now += 50;
    h.device.onDataTimer();
    QCOMPARE(spy.count(), 1);
    // setSettings restarts the time keeping
    h.configure(125, 10, 0, 100, 2, GeneratorTypes::Sine);
    h.now += 5000;
    h.device.onDataTimer();
    QCOMPARE(spy.count(), 1);
}

void TestGenerator::keepsRateWithJitteryClock()
{
    // 333 Hz does not divide evenly into milliseconds: a 50 ms tick is 16.65 samples. This checks
    // that fractional remainders carry over between ticks instead of being dropped.
    for (float fs : {125.0f, 250.0f, 333.0f, 1000.0f}) {
        Harness h;
        h.configure(fs, 10, 0, 100, 3, GeneratorTypes::Sine);
        QRandomGenerator jitter(99);
        h.device.onDataTimer();
        const qint64 start = h.now;
        for (int i = 0; i < 2000; ++i) { // ~100 s of ticks 20..80 ms apart
            // bounded(61) yields 0..60, so the ticks fall 20..80 ms apart.
            h.now += 20 + jitter.bounded(61);
            h.device.onDataTimer();
        }
        // Samples owed for the elapsed time since the first tick. For example, 100 000 ms at 250
        // Hz owes 25 000; being within one sample means no drift builds up.
        const double expected = double(h.now - start) * fs / 1000.0;
        const int produced = h.all.first().size();
        QVERIFY2(
            std::fabs(produced - expected) <= 1.0,
            qPrintable(QStringLiteral("fs %1: %2 samples, expected %3").arg(fs).arg(produced).arg(expected)));
        // Every channel gets the same number of samples per block.
        for (const auto& ch : h.all)
            QCOMPARE(ch.size(), produced);
    }
}

void TestGenerator::alternatingTickSizes()
{
    Harness h;
    h.configure(125, 10, 0, 100, 1, GeneratorTypes::Sine);
    // 125 Hz times 50 ms is 6.25 samples per tick, so blocks of 6 and 7 must alternate so that 20
    // ticks give exactly 125.
    h.run(1 + 20); // one second of 50 ms ticks after the first
    QCOMPARE(h.perTick.size(), 20);
    int total = 0;
    for (int n : h.perTick) {
        QVERIFY(n == 6 || n == 7);
        total += n;
    }
    QCOMPARE(total, 125);
}

void TestGenerator::sineShape()
{
    Harness h;
    h.configure(250, 10, 2.5f, 100, 3, GeneratorTypes::Sine);
    h.collect(500);
    for (int c = 0; c < 3; ++c) {
        // Channel c runs at base plus c times the increment; channel 2 is 15 Hz here.
        const double f = 10 + 2.5 * c;
        for (int i = 0; i < 500; ++i)
            QVERIFY(std::fabs(h.all[c][i] - 100.0 * std::sin(2 * kPi * f * i / 250.0)) < 1e-3);
    }
}

void TestGenerator::doubleAndModulatedSine()
{
    Harness h;
    // The last argument is stored as the second frequency. The two sines each have amplitude A, so
    // the peaks can reach 2A.
    h.configure(250, 10, 0, 50, 1, GeneratorTypes::DoubleSine, 3);
    QCOMPARE(h.device.secondFrequency(), 3.0f);
    QCOMPARE(h.device.modulationFrequency(), 0.0f);
    h.collect(250);
    for (int i = 0; i < 250; ++i) {
        const double t = i / 250.0;
        QVERIFY(std::fabs(h.all[0][i] - 50.0 * (std::sin(2 * kPi * 10 * t) + std::sin(2 * kPi * 3 * t))) <
                1e-3);
    }

    // The sine index is shared by all generators, so without this reset the second device would
    // continue at index 250 rather than 0.
    GeneratorVirtualDevice::resetSharedState();
    Harness m;
    m.configure(250, 10, 0, 50, 1, GeneratorTypes::ModulatedSine, 3);
    QCOMPARE(m.device.secondFrequency(), 0.0f);
    QCOMPARE(m.device.modulationFrequency(), 3.0f);
    m.collect(250);
    for (int i = 0; i < 250; ++i) {
        const double t = i / 250.0;
        // The carrier is scaled by the absolute value of the modulating sine, so the envelope
        // stays non-negative.
        QVERIFY(std::fabs(m.all[0][i] -
                          50.0 * std::sin(2 * kPi * 10 * t) * std::fabs(std::sin(2 * kPi * 3 * t))) < 1e-3);
    }
}

void TestGenerator::sawShape_data()
{
    QTest::addColumn<float>("base");
    QTest::addColumn<int>("period");
    // 125 samples per second over 10 cycles is 12.5 samples per cycle; the expected saw repeats
    // every 12 samples.
    QTest::newRow("10 Hz at 125: period 12") << 10.0f << 12;
    // 100 Hz at 125 Hz is 1.25 samples per cycle; the saw is expected to repeat every 2 samples.
    QTest::newRow("above half the rate: period 2") << 100.0f << 2;
    QTest::newRow("exactly half the rate") << 62.5f << 2;
}

void TestGenerator::sawShape()
{
    QFETCH(float, base);
    QFETCH(int, period);
    Harness h;
    h.configure(125, base, 0, 120, 1, GeneratorTypes::Saw);
    h.collect(60);
    for (int i = 0; i < 60; ++i)
        QCOMPARE(h.all[0][i], float(i % period) * 120.0f / float(period));
}

void TestGenerator::meanderShape()
{
    Harness h;
    h.configure(125, 10, 0, 80, 2, GeneratorTypes::Meander);
    h.collect(72);
    for (int i = 0; i < 72; ++i) {
        // Low for samples 0..11, high for 12..23, and so on.
        const float expected = (i / 12) % 2 ? 80.0f : 0.0f; // starts low, flips every 12 samples
        QCOMPARE(h.all[0][i], expected);
    }
}

void TestGenerator::zeroFrequencyIsFlat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("base");
    // A zero or negative frequency must give a flat 0 line for every shape listed, not a division
    // fault or a constant at A.
    QTest::newRow("saw 0 Hz") << int(GeneratorTypes::Saw) << 0.0f;
    QTest::newRow("meander 0 Hz") << int(GeneratorTypes::Meander) << 0.0f;
    QTest::newRow("saw negative") << int(GeneratorTypes::Saw) << -5.0f;
    QTest::newRow("sine 0 Hz") << int(GeneratorTypes::Sine) << 0.0f;
}

void TestGenerator::zeroFrequencyIsFlat()
{
    QFETCH(int, type);
    QFETCH(float, base);
    Harness h;
    h.configure(125, base, 0, 100, 2, type);
    h.collect(50);
    for (const auto& ch : h.all)
        for (float v : ch)
            QCOMPARE(v, 0.0f);
}

void TestGenerator::randomIsReproducible()
{
    QVector<float> first;
    // Two runs from a freshly reset state must produce identical samples.
    for (int run = 0; run < 2; ++run) {
        GeneratorVirtualDevice::resetSharedState();
        Harness h;
        h.configure(250, 10, 0, 200, 2, GeneratorTypes::Random);
        h.collect(100);
        if (run == 0)
            first = h.all[0];
        else
            QCOMPARE(h.all[0], first);
        for (const auto& ch : h.all)
            for (float v : ch)
                QVERIFY(v >= -200.0f && v < 200.0f);
    }
    // The sequence is Qt's generator seeded with the single word 1.
    QRandomGenerator oracle(1u);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(first[i], float(oracle.generateDouble() * 400.0 - 200.0));
}

void TestGenerator::ecgBeats()
{
    Harness h;
    h.configure(125, 10, 0, 1000, 1, GeneratorTypes::ECG);
    h.device.setEcgRate(60.0f);
    // At 60 beats per minute and 125 Hz each beat is 125 samples, so every later beat must repeat
    // the first sample for sample.
    h.device.setEcgVariability(0.1f); // step 0 at 125 Hz: all beats equal
    h.collect(125 * 4);
    const QVector<float>& s = h.all[0];
    for (int i = 0; i + 125 < s.size(); ++i)
        QCOMPARE(s[i + 125], s[i]);
    // The R peak points to -A: R rise ends near 1, R fall starts at exactly 1.
    const float minimum = *std::min_element(s.begin(), s.begin() + 125);
    QCOMPARE(minimum, -1000.0f);
    const int peakAt = int(std::min_element(s.begin(), s.begin() + 125) - s.begin());
    // 125 * 29 / 100 is 3625 / 100, which is 36 in integer division.
    QCOMPARE(peakAt, int(125 * 29 / 100)); // start of the R fall segment
    // The baseline segment (70 %..100 %) is flat 0.
    for (int i = 88; i < 125; ++i)
        QCOMPARE(s[i], -0.0f);

    // With variability the beats shorten and lengthen between N and N - fs/10.
    GeneratorVirtualDevice::resetSharedState();
    Harness v;
    v.configure(250, 10, 0, 1000, 1, GeneratorTypes::ECG);
    v.device.setEcgRate(60.0f);
    // At 250 Hz a beat is 250 samples; the checks below allow lengths from 225 to 250.
    v.device.setEcgVariability(2.0f); // D = 25, step = 10
    v.collect(250 * 30);
    QVector<int> peaks;
    const QVector<float>& e = v.all[0];
    for (int i = 0; i < e.size(); ++i)
        if (e[i] == -1000.0f)
            peaks << i;
    QVERIFY(peaks.size() > 20);
    QSet<int> lengths;
    for (int i = 1; i < peaks.size(); ++i) {
        const int len = peaks[i] - peaks[i - 1];
        QVERIFY2(len <= 250 && len >= 250 - 25, qPrintable(QString::number(len)));
        lengths << len;
    }
    // More than one distinct length shows the variability changes beat lengths rather than only
    // shifting them.
    QVERIFY(lengths.size() >= 2);
}

void TestGenerator::phasesRestartOnChannelCountChange()
{
    Harness h;
    h.configure(125, 10, 0, 120, 2, GeneratorTypes::Saw);
    h.collect(5);
    // One 50 ms tick at 125 Hz yields 6 samples, so the saw stops partway through its 12-sample
    // period.
    QCOMPARE(h.all[0].size(), 6); // mid-period
    QVERIFY(h.all[0].last() != 0.0f);
    // Cleared because the old channel 0 data would otherwise sit in front of the new samples in
    // the comparisons below.
    h.all.clear();
    h.configure(125, 10, 0, 120, 3, GeneratorTypes::Saw);
    h.collect(12);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 12; ++i)
            QCOMPARE(h.all[c][i], float(i) * 10.0f);
}

void TestGenerator::startStop()
{
    GeneratorVirtualDevice d;
    d.setSettings(250, 10, 0, 100, {"C1"}, GeneratorTypes::Sine, 0);
    QSignalSpy connected(&d, &AbstractDevice::connected);
    QSignalSpy data(&d, &AbstractDevice::dataReady);
    // Here the device's own timer drives the ticks. The spy waits need an event loop, which
    // QSignalSpy::wait and qWait run.
    QVERIFY(d.start(0));
    QCOMPARE(d.connectionState(), ConnectionStates::CONNECTED);
    QCOMPARE(connected.count(), 1);
    // The real timer runs: blocks arrive until stop() ends the stream.
    QVERIFY(data.wait(2000));
    d.stop();
    const int blocks = data.count();
    // Six tick periods with no new block shows the timer really stopped.
    QTest::qWait(6 * GeneratorVirtualDevice::kTickMs);
    QCOMPARE(data.count(), blocks);
    // Starting again resumes the stream.
    QVERIFY(d.start(0));
    QVERIFY(data.wait(2000));
    d.close();
    const int afterClose = data.count();
    QTest::qWait(6 * GeneratorVirtualDevice::kTickMs);
    QCOMPARE(data.count(), afterClose);
}

void TestGenerator::fromSettingsObject()
{
    VirtualDevicesSettings settings(QString(), nullptr);
    settings.setAutoSave(false);
    // Names are split on commas with spaces trimmed, giving the three names checked below.
    settings.setGeneratorChannelNames(QStringLiteral(" Cz , Pz,Oz "));
    settings.setGeneratorSamplingRate(500);
    settings.setSignalType(GeneratorTypes::ModulatedSine);
    settings.setGeneratorSecondFrequency(4.0f);
    settings.setGeneratorAmplitude(42.0f);
    GeneratorVirtualDevice d;
    d.setSettings(&settings);
    QCOMPARE(d.channelNames(), (QStringList{"Cz", "Pz", "Oz"}));
    QCOMPARE(d.channelCount(), 3);
    QCOMPARE(d.samplingRate(), 500.0f);
    QCOMPARE(d.signalType(), GeneratorTypes::ModulatedSine);
    // For ModulatedSine the settings' second frequency becomes the modulation frequency and the
    // second frequency stays 0.
    QCOMPARE(d.modulationFrequency(), 4.0f);
    QCOMPARE(d.secondFrequency(), 0.0f);
    QCOMPARE(d.amplitude(), 42.0f);
    d.setSettings(nullptr); // ignored
    QCOMPARE(d.channelCount(), 3);
}

namespace {

// Runs `ticks` generator ticks in each of two threads at once, each with its own generator,
// and returns everything each thread's generator emitted, channel after channel.
QVector<QVector<float>> runInTwoThreads(int type, float base, float amplitude, int channels, int ticks)
{
    // Sized before the threads start, so each thread writes only its own element and no
    // reallocation happens while they run.
    QVector<QVector<float>> out(2);
    std::atomic<int> ready{0};
    auto work = [&](int t) {
        // Each thread builds its own Harness, so every device, clock and connection is used only
        // by the thread that created it.
        Harness h;
        h.configure(1000, base, 0, amplitude, channels, type);
        // This time-recording tick happens before the barrier, so every tick after it emits a
        // block.
        h.run(1);
        // Both generators start ticking together, so their draws really interleave.
        ready.fetch_add(1);
        // Spin barrier: neither thread starts the measured ticks until both have reached this
        // point.
        while (ready.load() < 2)
            std::this_thread::yield();
        h.run(ticks);
        for (const QVector<float>& ch : qAsConst(h.all))
            out[t] += ch;
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    // Both joins must finish before returning, because the threads write into `out` through a
    // reference.
    a.join();
    b.join();
    return out;
}

} // namespace

// Regression: the process-wide generator was drawn from without a guard, so generators in two
// threads handed out the same values (thousands of duplicates) and skipped others. Together they
// must consume exactly the first values of the single sequence, each once.
void TestGenerator::randomSequenceSharedAcrossThreads()
{
    const float amplitude = 200.0f;
    const int ticks = 2000;
    const QVector<QVector<float>> out = runInTwoThreads(GeneratorTypes::Random, 10, amplitude, 4, ticks);
    std::vector<float> drawn(out[0].cbegin(), out[0].cend());
    drawn.insert(drawn.end(), out[1].cbegin(), out[1].cend());
    // 2 threads x 2000 ticks x 50 samples (1000 Hz x 50 ms) x 4 channels = 800 000 values.
    QCOMPARE(drawn.size(), size_t(2 * ticks * 50 * 4));

    QRandomGenerator oracle(1u);
    std::vector<float> expected(drawn.size());
    for (float& v : expected)
        v = float(oracle.generateDouble() * 2.0 * amplitude - amplitude);
    // The interleaving differs from run to run, so both lists are sorted; equality then means each
    // of the first 800 000 draws was used exactly once.
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    QVERIFY(drawn == expected);
}

// Regression: the sine counter was read before the block and written after it, so two threads
// reused each other's indexes. Every sample index must be handed out exactly once.
void TestGenerator::sineCounterSharedAcrossThreads()
{
    // A frequency so low that sin(f i 2 pi / fs) rises monotonically over the whole run, so each
    // sample tells its index: i = asin(v / A) / theta.
    const float fs = 1000.0f;
    // Chosen so that theta, the phase step per sample, is 1e-6 rad. The 200 000 samples then reach
    // only 0.2 rad, where asin is one-to-one.
    const float base = float(1e-6 * fs / (2.0 * kPi));
    const double theta = double(base) * 2.0 * kPi / fs;
    // With A = 1e6 each sample is close to its index in value, so rounding recovers the index
    // despite float precision.
    const double amplitude = 1e6;
    const int ticks = 2000;
    const QVector<QVector<float>> out =
        runInTwoThreads(GeneratorTypes::Sine, base, float(amplitude), 1, ticks);
    std::vector<qint64> indexes;
    for (const QVector<float>& samples : out)
        for (float v : samples)
            indexes.push_back(qRound64(std::asin(double(v) / amplitude) / theta));
    std::sort(indexes.begin(), indexes.end());
    // 2 threads x 2000 ticks x 50 samples on one channel.
    const qint64 total = 2 * ticks * 50;
    QCOMPARE(qint64(indexes.size()), total);
    for (qint64 i = 0; i < total; ++i)
        QVERIFY2(
            indexes[size_t(i)] == i,
            qPrintable(QStringLiteral("index %1 appears where %2 belongs").arg(indexes[size_t(i)]).arg(i)));

    // The next block anywhere starts right after them.
    Harness next;
    next.configure(fs, base, 0, float(amplitude), 1, GeneratorTypes::Sine);
    next.collect(1);
    // A device created after the threads finish starts at index 200 000, so the counter is
    // process-wide and a new device does not restart it.
    QCOMPARE(qRound64(std::asin(double(next.all[0][0]) / amplitude) / theta), total);
}

// No GUI is needed, but the timer-driven test still relies on the core event loop that this main
// provides.
QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
