// Filters are checked against what they must do physically: the analytic magnitude of the
// bilinear Butterworth design, DC gain, notch rejection, and stability over long runs of noise.
#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/datafiltertool.h"
#include "dsp/filters/iirfilter.h"
#include "dsp/filters/notchfilter.h"
#include "referencefilters.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <complex>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Frequency response of a cascade stage evaluated from its stored sections.
std::complex<double> stageResponse(const IIRFilter* stage, double f, double fs)
{
    // A null stage counts as unit gain, so a stage that was left out reads as pass-through.
    if (!stage)
        return 1.0;
    // z1 = e^(-j*2*pi*f/fs). Coefficient k is multiplied by z1^k, the power being built up in the
    // loop increment. For example, f = fs/4 gives z1 = -j.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs); // z^-1
    // Starts from the stage gain, because the sections carry b0 = 1 after the gain is taken out
    // (see `orderClamping`).
    std::complex<double> h = stage->gain();
    for (int i = 0; i < stage->sectionCount(); ++i) {
        const IIRFilter* s = stage->section(i);
        std::complex<double> num = 0.0, den = 0.0, zp = 1.0;
        for (int k = 0; k < s->numerator().size(); ++k, zp *= z1)
            num += double(s->numerator()[k]) * zp;
        // The power is reset so the denominator also starts at z^0; otherwise its terms would be
        // shifted by the numerator length.
        zp = 1.0;
        for (int k = 0; k < s->denominator().size(); ++k, zp *= z1)
            den += double(s->denominator()[k]) * zp;
        // The sections are in cascade, so their responses multiply.
        h *= num / den;
    }
    return h;
}

// Bilinear Butterworth low-pass magnitude with prewarped ratio r = tan(pi*f/fs)/tan(pi*fc/fs): |H|
// = 1/sqrt(1 + r^(2n)). At f = fc, r = 1 and |H| = 0.7071; at f = 0, |H| = 1.
double analyticLowPass(double f, double fc, double fs, int n)
{
    const double r = std::tan(kPi * f / fs) / std::tan(kPi * fc / fs);
    return 1.0 / std::sqrt(1.0 + std::pow(r, 2 * n));
}

// The ratio is inverted for the high-pass: f -> 0 makes r -> infinity and |H| -> 0, while near
// Nyquist r -> 0 and |H| -> 1. f = 0 divides by zero, so callers avoid it.
double analyticHighPass(double f, double fc, double fs, int n)
{
    const double r = std::tan(kPi * fc / fs) / std::tan(kPi * f / fs);
    return 1.0 / std::sqrt(1.0 + std::pow(r, 2 * n));
}

// Steady-state amplitude of a unit sine after the filter (the filter really runs, in float).
double sineGain(AbstractFilter& filter, double f, double fs, double seconds = 20.0)
{
    // For example, 60 s at 125 Hz gives 7500 samples.
    const int n = int(seconds * fs);
    QVector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = float(std::sin(2.0 * kPi * f * i / fs));
    // A count of -1 filters the whole vector in place, as `processOverloads` checks.
    filter.Process(&x, -1);
    double peak = 0.0;
    // Only the second half is scanned, after the start-up transient has died out. The sampled peak
    // can fall slightly below the true amplitude when no sample lands on a crest.
    for (int i = n / 2; i < n; ++i)
        peak = std::max(peak, double(std::fabs(x[i])));
    return peak;
}

// An EEG-like test signal of about 17 uV rms riding on a large electrode offset.
QVector<float> offsetEeg(double offsetUv, double fs, double seconds)
{
    // Fixed seed, so every run gets the same noise.
    QRandomGenerator rng(77);
    QVector<float> x(int(seconds * fs));
    for (int i = 0; i < x.size(); ++i) {
        const double t = i / fs;
        // 20 uV at 10 Hz, 10 uV at 3.3 Hz and uniform noise within +-5 uV.
        const double eeg = 20.0 * std::sin(2.0 * kPi * 10.0 * t) +
                           10.0 * std::sin(2.0 * kPi * 3.3 * t + 1.0) +
                           5.0 * (rng.generateDouble() * 2.0 - 1.0);
        x[i] = float(offsetUv + eeg);
    }
    return x;
}

double rmsDifference(const QVector<float>& ours, const std::vector<double>& reference)
{
    double sum = 0.0;
    for (int i = 0; i < ours.size(); ++i)
        sum += (double(ours[i]) - reference[size_t(i)]) * (double(ours[i]) - reference[size_t(i)]);
    // Averages over `ours.size()`, so `reference` needs at least that many entries. An empty
    // `ours` gives 0/0, which is NaN.
    return std::sqrt(sum / ours.size());
}

// Uniform values in [-amplitude, amplitude). The same seed always yields the same vector, which
// lets two buffers be compared exactly.
QVector<float> noise(int n, quint32 seed, float amplitude = 100.0f)
{
    QRandomGenerator rng(seed);
    QVector<float> v(n);
    for (float& s : v)
        s = float(rng.generateDouble() * 2.0 - 1.0) * amplitude;
    return v;
}
} // namespace

// Each private slot is one test; a slot ending in `_data` supplies the rows its partner fetches
// with `QFETCH`.
class TestFilters : public QObject
{
    Q_OBJECT
private slots:
    void butterworthMagnitude_data();
    void butterworthMagnitude();
    void runtimeMatchesDesign_data();
    void runtimeMatchesDesign();
    void lowPassUnitDcGain();
    void orderClamping_data();
    void orderClamping();
    void cutoffRules_data();
    void cutoffRules();
    void stableOnLongNoise_data();
    void stableOnLongNoise();
    void notchRejection_data();
    void notchRejection();
    void notchWithoutDesignPassesThrough();
    void processOverloads();
    void blockPathEqualsSamplePath();
    void resetClearsState();
    void dataFilterTool();
    void accurateUnderElectrodeOffset_data();
    void accurateUnderElectrodeOffset();
};

void TestFilters::butterworthMagnitude_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("cutoff");
    QTest::addColumn<double>("fs");
    const struct
    {
        double fc, fs;
    } designs[] = {{30, 125}, {40, 250}, {2, 250}, {0.5, 250}, {10, 1000}, {100, 500}, {1, 125}};
    for (int type : {int(AbstractFilter::LowPass), int(AbstractFilter::HighPass)})
        for (int order = 1; order <= 8; ++order)
            for (const auto& d : designs)
                QTest::addRow("%s order %d fc %g fs %g", type == AbstractFilter::LowPass ? "LP" : "HP", order,
                              d.fc, d.fs)
                    << type << order << d.fc << d.fs;
}

void TestFilters::butterworthMagnitude()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(double, cutoff);
    QFETCH(double, fs);
    // Both cutoff arguments get the same value, so the result does not depend on which one a
    // single-sided type reads.
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), order, float(fs), float(cutoff),
                             float(cutoff));
    // The low-pass design is read from `firstStage` and the high-pass design from `secondStage`.
    const IIRFilter* stage = type == AbstractFilter::LowPass ? filter.firstStage() : filter.secondStage();
    QVERIFY(stage);
    // Odd orders are built one higher, one second-order section per two orders: order 5 becomes 6,
    // giving 3 sections. The analytic curve uses this built order.
    const int built = order + order % 2;
    QCOMPARE(stage->sectionCount(), built / 2);
    // 199 frequencies strictly between 0 and Nyquist. Both ends are skipped, because tan is 0 at f
    // = 0 (the high-pass ratio divides by it) and infinite at Nyquist.
    for (int i = 1; i < 200; ++i) {
        const double f = fs / 2.0 * i / 200.0;
        const double expected = type == AbstractFilter::LowPass ? analyticLowPass(f, cutoff, fs, built)
                                                                : analyticHighPass(f, cutoff, fs, built);
        const double actual = std::abs(stageResponse(stage, f, fs));
        // Single-precision coefficients: a small absolute error, growing for low cutoffs.
        const double tolerance = 2e-3 + 1e-3 * expected;
        if (std::fabs(actual - expected) > tolerance)
            QFAIL(
                qPrintable(QStringLiteral("f=%1 Hz: |H|=%2, analytic %3").arg(f).arg(actual).arg(expected)));
    }
    // The cutoff is the -3 dB point.
    QVERIFY(std::fabs(std::abs(stageResponse(stage, cutoff, fs)) - M_SQRT1_2) < 2e-3);
}

void TestFilters::runtimeMatchesDesign_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("expected");
    // fourth order, 30 Hz low-pass and 1 Hz high-pass at 125 Hz
    QTest::newRow("LP passband") << int(AbstractFilter::LowPass) << 5.0 << analyticLowPass(5, 30, 125, 4);
    // At the cutoff the analytic value is exactly 1/sqrt(2) for any order.
    QTest::newRow("LP cutoff") << int(AbstractFilter::LowPass) << 30.0 << M_SQRT1_2;
    QTest::newRow("LP stopband") << int(AbstractFilter::LowPass) << 50.0 << analyticLowPass(50, 30, 125, 4);
    QTest::newRow("HP cutoff") << int(AbstractFilter::HighPass) << 1.0 << M_SQRT1_2;
    QTest::newRow("HP passband") << int(AbstractFilter::HighPass) << 10.0 << analyticHighPass(10, 1, 125, 4);
    QTest::newRow("HP stopband") << int(AbstractFilter::HighPass) << 0.3 << analyticHighPass(0.3, 1, 125, 4);
}

void TestFilters::runtimeMatchesDesign()
{
    QFETCH(int, type);
    QFETCH(double, f);
    QFETCH(double, expected);
    // 30 Hz for the low-pass and 1 Hz for the high-pass, matching how the `_data` rows were
    // computed.
    const float fc = type == AbstractFilter::LowPass ? 30.0f : 1.0f;
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), 4, 125.0f, fc, fc);
    // 60 s leaves 30 s for the peak after the slow 1 Hz high-pass and the 0.3 Hz stopband tone
    // have settled.
    const double gain = sineGain(filter, f, 125.0, 60.0);
    QVERIFY2(std::fabs(gain - expected) < 5e-3,
             qPrintable(QStringLiteral("gain %1, expected %2").arg(gain).arg(expected)));
}

void TestFilters::lowPassUnitDcGain()
{
    // 16 designs, including order 1, which is built as order 2.
    for (int order : {1, 2, 4, 8})
        for (float fc : {0.5f, 5.0f, 40.0f, 100.0f}) {
            ButterworthFilter filter(AbstractFilter::LowPass, order, 250.0f, fc, fc);
            // float coefficients of poles close to z = 1 leave a small DC error at low cutoffs
            QVERIFY(std::fabs(std::abs(stageResponse(filter.firstStage(), 0.0, 250.0)) - 1.0) < 1e-3);
            // and a constant input settles to itself
            QVector<float> dc(250 * 60, 3.0f);
            filter.Process(&dc, -1);
            // Only the last sample is compared; 3e-3 is 0.1 % of 3.
            QVERIFY2(std::fabs(dc.last() - 3.0f) < 3e-3f, qPrintable(QString::number(dc.last())));
        }
}

void TestFilters::orderClamping_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("sections");
    // Non-positive orders build no sections at all.
    QTest::newRow("0 passes through") << 0 << 0;
    QTest::newRow("negative passes through") << -3 << 0;
    QTest::newRow("1 becomes 2") << 1 << 1;
    QTest::newRow("3 becomes 4") << 3 << 2;
    QTest::newRow("5 becomes 6") << 5 << 3;
    QTest::newRow("20") << 20 << 10;
    // Orders above 20 are built as 20, that is 10 sections.
    QTest::newRow("30 limited to 20") << 30 << 10;
}

void TestFilters::orderClamping()
{
    QFETCH(int, order);
    QFETCH(int, sections);
    QVector<QVector<float>> design;
    float gain = 0.0f;
    // The static design fills `design` with the sections and `gain` with the overall gain that was
    // taken out of them.
    ButterworthFilter::Butter(&design, &gain, AbstractFilter::LowPass, order, 10.0f, 10.0f, 250.0f);
    QCOMPARE(design.size(), sections);
    for (const auto& s : design) {
        // Each section holds six coefficients: the numerator at indices 0 to 2 and the denominator
        // at 3 to 5, as the checks at 0 and 3 show.
        QCOMPARE(s.size(), 6);
        QCOMPARE(s[0], 1.0f); // gain extracted: b0 = 1
        QCOMPARE(s[3], 1.0f); // normalised: a0 = 1
    }
    // With no sections the gain must be 1, and a filter built the same way must return noise bit
    // for bit.
    if (sections == 0) {
        QCOMPARE(gain, 1.0f);
        ButterworthFilter filter(AbstractFilter::LowPass, order, 250.0f, 10.0f, 10.0f);
        QVector<float> x = noise(100, 7), y = x;
        filter.Process(&y, -1);
        QCOMPARE(y, x);
    }
}

void TestFilters::cutoffRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("cutoff");
    QTest::addColumn<float>("fs");
    QTest::addColumn<bool>("identity");
    QTest::addColumn<float>("effective");
    // `effective` matters only for rows where `identity` is false; there it is the frequency that
    // must be the -3 dB point.
    const int LP = AbstractFilter::LowPass, HP = AbstractFilter::HighPass;
    // A low-pass at or above Nyquist, or at 0 Hz, is left out; a high-pass at 0 Hz is off.
    QTest::newRow("LP 70 Hz at 125 Hz") << LP << 70.0f << 125.0f << true << 0.0f;
    QTest::newRow("LP exactly Nyquist") << LP << 62.5f << 125.0f << true << 0.0f;
    // This row expects pass-through even just below Nyquist, so a low-pass is dropped before its
    // cutoff reaches exactly fs/2.
    QTest::newRow("LP just below Nyquist") << LP << 124.99f << 250.0f << true << 0.0f;
    QTest::newRow("LP 0 Hz") << LP << 0.0f << 250.0f << true << 0.0f;
    QTest::newRow("LP negative") << LP << -5.0f << 250.0f << true << 0.0f;
    QTest::newRow("HP 0 Hz") << HP << 0.0f << 250.0f << true << 0.0f;
    QTest::newRow("HP negative") << HP << -1.0f << 250.0f << true << 0.0f;
    // A high-pass at or above Nyquist is clamped just below it.
    QTest::newRow("HP 100 Hz at 125 Hz") << HP << 100.0f << 125.0f << false << float(0.49 * 125);
    // 0.49 * 250 = 122.5 Hz.
    QTest::newRow("HP exactly Nyquist") << HP << 125.0f << 250.0f << false << float(0.49 * 250);
}

void TestFilters::cutoffRules()
{
    QFETCH(int, type);
    QFETCH(float, cutoff);
    QFETCH(float, fs);
    QFETCH(bool, identity);
    QFETCH(float, effective);
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), 4, fs, cutoff, cutoff);
    const QVector<float> x = noise(5000, 3);
    QVector<float> y = x;
    filter.Process(&y, -1);
    // Every output must be finite, including on the pass-through rows.
    for (float v : y)
        QVERIFY(std::isfinite(v));
    if (identity) {
        QCOMPARE(y, x);
        return;
    }
    // Only high-pass rows reach this point, so their design sits in `secondStage`, with its -3 dB
    // point at the clamped frequency.
    const IIRFilter* stage = filter.secondStage();
    QVERIFY(stage);
    QVERIFY(std::fabs(std::abs(stageResponse(stage, effective, fs)) - M_SQRT1_2) < 5e-3);
}

void TestFilters::stableOnLongNoise_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<float>("cutoff");
    QTest::addColumn<float>("fs");
    const int LP = AbstractFilter::LowPass, HP = AbstractFilter::HighPass, BP = AbstractFilter::BandPass;
    for (int order : {1, 4, 8}) {
        for (float fs : {125.0f, 250.0f, 1000.0f}) {
            // Cutoffs include 0, 0.01 Hz below Nyquist, Nyquist itself and fs, for both types: 3
            // orders x 3 rates x (10 x 2 + 1) = 189 rows.
            for (float fc : {0.0f, 0.1f, 0.5f, 2.0f, 40.0f, 70.0f, 100.0f, fs / 2 - 0.01f, fs / 2, fs}) {
                QTest::addRow("LP o%d fc %g fs %g", order, double(fc), double(fs)) << LP << order << fc << fs;
                QTest::addRow("HP o%d fc %g fs %g", order, double(fc), double(fs)) << HP << order << fc << fs;
            }
            // The band-pass row carries 40 Hz as its upper edge; the test supplies the lower edge
            // of 1 Hz.
            QTest::addRow("BP o%d 1-40 fs %g", order, double(fs)) << BP << order << 40.0f << fs;
        }
    }
}

void TestFilters::stableOnLongNoise()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(float, cutoff);
    QFETCH(float, fs);
    // Band-pass gets 1 Hz as its lower edge and `cutoff` as its upper; the other types get
    // `cutoff` twice.
    const float c1 = type == AbstractFilter::BandPass ? 1.0f : cutoff;
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), order, fs, c1, cutoff);
    // Ten minutes of noise: a slowly diverging design shows up as growth or NaN.
    const int n = int(fs) * 600;
    QVector<float> x = noise(n, 11);
    filter.Process(&x, -1);
    double lastMinute = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]))
            QFAIL(qPrintable(QStringLiteral("non-finite output at sample %1").arg(i)));
        // The peak is taken over the last 60 s only. The bound of 1000 is ten times the input
        // amplitude of 100.
        if (i >= n - int(fs) * 60)
            lastMinute = std::max(lastMinute, double(std::fabs(x[i])));
    }
    QVERIFY2(lastMinute < 1000.0, qPrintable(QStringLiteral("peak %1 uV for 100 uV noise").arg(lastMinute)));
}

void TestFilters::notchRejection_data()
{
    QTest::addColumn<float>("centre");
    QTest::addColumn<float>("fs");
    QTest::newRow("50 Hz at 250") << 50.0f << 250.0f;
    QTest::newRow("60 Hz at 250") << 60.0f << 250.0f;
    QTest::newRow("50 Hz at 1000") << 50.0f << 1000.0f;
    // 50 Hz sits at 0.8 of the 62.5 Hz Nyquist frequency.
    QTest::newRow("50 Hz at 125") << 50.0f << 125.0f;
}

void TestFilters::notchRejection()
{
    QFETCH(float, centre);
    QFETCH(float, fs);
    {
        NotchFilter notch(fs, centre, 3.0f);
        QVERIFY(notch.hasFilter());
        // Below 0.01 means at least 40 dB of rejection at the centre.
        QVERIFY2(sineGain(notch, centre, fs, 30.0) < 0.01, "the centre frequency is rejected");
    }
    // One octave below and one above the centre, with the upper tone capped 1 Hz below Nyquist: 50
    // Hz at 125 Hz gives min(100, 61.5) = 61.5 Hz. A fresh notch per tone keeps each measurement
    // free of earlier state.
    for (double f : {centre / 2.0, std::min(2.0 * centre, fs / 2.0 - 1.0)}) {
        NotchFilter notch(fs, centre, 3.0f);
        const double g = sineGain(notch, f, fs, 30.0);
        // The gain must stay within +-5 %.
        QVERIFY2(g > 0.95 && g < 1.05,
                 qPrintable(QStringLiteral("gain %1 an octave away at %2 Hz").arg(g).arg(f)));
    }
}

void TestFilters::notchWithoutDesignPassesThrough()
{
    // A centre of 0, a negative centre and a centre equal to fs each give no design, so the notch
    // passes data through.
    for (float centre : {0.0f, -50.0f, 250.0f}) {
        NotchFilter notch(250.0f, centre, 3.0f);
        QVERIFY(!notch.hasFilter());
        const QVector<float> x = noise(1000, 5);
        QVector<float> y = x;
        notch.Process(&y, -1);
        QCOMPARE(y, x);
    }
    // An absurd width cannot push the poles outside the unit circle.
    NotchFilter wide(250.0f, 50.0f, 1000.0f);
    // 120 s at 250 Hz. The bound of 1e4 is 100 times the noise amplitude.
    QVector<float> x = noise(250 * 120, 9);
    wide.Process(&x, -1);
    for (float v : x)
        QVERIFY(std::isfinite(v) && std::fabs(v) < 1e4f);
}

void TestFilters::processOverloads()
{
    const QVector<float> input = noise(64, 21);
    // The oracle: a fresh filter fed one sample at a time.
    QVector<float> expected;
    {
        ButterworthFilter f(AbstractFilter::LowPass, 4, 250.0f, 30.0f, 30.0f);
        for (float v : input)
            expected << f.InternalProcess(v);
    }
    // Each variant gets a fresh filter, so each must reproduce `expected` from a zero state.
    auto make = [] { return new ButterworthFilter(AbstractFilter::LowPass, 4, 250.0f, 30.0f, 30.0f); };

    { // pointer in/out
        QScopedPointer<AbstractFilter> f(make());
        QVector<float> in = input, out(64, 0.0f);
        f->Process(in.data(), out.data(), 64);
        QCOMPARE(out, expected);
        // The out-of-place overload leaves its input untouched.
        QCOMPARE(in, input);
    }
    { // pointer in place
        QScopedPointer<AbstractFilter> f(make());
        QVector<float> d = input;
        f->Process(d.data(), 64);
        QCOMPARE(d, expected);
    }
    { // strided in place: every other sample of an interleaved buffer
        QScopedPointer<AbstractFilter> f(make());
        // The odd slots are filled with -7 to catch any write between strided samples.
        QVector<float> d(128, -7.0f);
        for (int i = 0; i < 64; ++i)
            d[2 * i] = input[i];
        // 64 samples at stride 2 touch indices 0 to 126.
        f->Process(d.data(), 64, 2);
        for (int i = 0; i < 64; ++i) {
            QCOMPARE(d[2 * i], expected[i]);
            QCOMPARE(d[2 * i + 1], -7.0f);
        }
    }
    { // vector to empty vector, negative count: resized to the whole input
        QScopedPointer<AbstractFilter> f(make());
        QVector<float> in = input, out;
        f->Process(&in, &out, -1);
        QCOMPARE(out, expected);
    }
    { // vector to empty vector with a count: only count values
        QScopedPointer<AbstractFilter> f(make());
        QVector<float> in = input, out;
        // A positive count into an empty vector yields exactly that many values.
        f->Process(&in, &out, 10);
        QCOMPARE(out, expected.mid(0, 10));
    }
    { // vector in place with a count
        QScopedPointer<AbstractFilter> f(make());
        QVector<float> d = input;
        f->Process(&d, 16);
        QCOMPARE(d.mid(0, 16), expected.mid(0, 16));
        // Samples beyond the count stay as they were.
        QCOMPARE(d.mid(16), input.mid(16));
    }
    { // empty and non-positive counts do nothing and do not advance the state
        QScopedPointer<AbstractFilter> f(make());
        QVector<float> empty, out;
        f->Process(&empty, -1);
        f->Process(&empty, &out, -1);
        QVERIFY(out.isEmpty());
        QVector<float> d = input;
        f->Process(d.data(), 0);
        f->Process(d.data(), -5);
        f->Process(d.data(), d.data(), -1);
        // A negative count with a stride also does nothing.
        f->Process(d.data(), -1, 2);
        QCOMPARE(d, input);
        // The full run after all those calls still equals the fresh-filter result, so none of them
        // advanced the state.
        f->Process(&d, -1);
        QCOMPARE(d, expected);
    }
}

void TestFilters::blockPathEqualsSamplePath()
{
    // Block processing runs section after section; it must give exactly the per-sample result.
    const QVector<float> input = noise(10000, 33);
    // `a` and `na` take the block path; `b` and `nb`, built identically, take the per-sample path.
    ButterworthFilter a(AbstractFilter::BandPass, 6, 250.0f, 2.0f, 40.0f);
    ButterworthFilter b(AbstractFilter::BandPass, 6, 250.0f, 2.0f, 40.0f);
    NotchFilter na(250.0f, 50.0f, 3.0f), nb(250.0f, 50.0f, 3.0f);
    QVector<float> block = input;
    // uneven block sizes, as the devices deliver them
    for (int pos = 0, len = 1; pos < block.size(); pos += len, len = len % 13 + 1) {
        // The last block is cut to the samples that remain.
        const int n = std::min(len, block.size() - pos);
        a.Process(block.data() + pos, n);
        na.Process(block.data() + pos, n);
    }
    for (int i = 0; i < input.size(); ++i) {
        const float y = nb.InternalProcess(b.InternalProcess(input[i]));
        // Exact float equality: the two paths must match bit for bit.
        if (y != block[i])
            QFAIL(qPrintable(QStringLiteral("sample %1: %2 vs %3").arg(i).arg(block[i]).arg(y)));
    }
}

void TestFilters::resetClearsState()
{
    const QVector<float> input = noise(500, 44);
    ButterworthFilter f(AbstractFilter::HighPass, 4, 250.0f, 2.0f, 2.0f);
    QVector<float> first = input, second = input;
    f.Process(&first, -1);
    f.Reset();
    f.Process(&second, -1);
    // The second run equals the first only if `Reset` restores the initial zero state.
    QCOMPARE(second, first);
}

void TestFilters::dataFilterTool()
{
    const QVector<float> input = noise(2000, 55);
    // A zero or a negative setting for all three values returns the input unchanged.
    QCOMPARE(DataFilterTool::process(input, 250.0, 0.0f, 0.0f, 0.0f), input);
    QCOMPARE(DataFilterTool::process(input, 250.0, -1.0f, -1.0f, -1.0f), input);

    // notch, then low-pass, then high-pass, each from zero state
    QVector<float> expected = input;
    NotchFilter n(250.0f, 50.0f, 1.0f);
    ButterworthFilter lp(AbstractFilter::LowPass, 4, 250.0f, 30.0f, 30.0f);
    ButterworthFilter hp(AbstractFilter::HighPass, 4, 250.0f, 1.0f, 1.0f);
    n.Process(&expected, -1);
    lp.Process(&expected, -1);
    hp.Process(&expected, -1);
    const QVector<float> copy = input;
    // This call must equal the chain built above, which ties the arguments 30, 1 and 50 to the
    // low-pass, high-pass and notch it uses.
    QCOMPARE(DataFilterTool::process(input, 250.0, 30.0f, 1.0f, 50.0f), expected);
    // The input vector is not modified.
    QCOMPARE(input, copy);
}

void TestFilters::accurateUnderElectrodeOffset_data()
{
    QTest::addColumn<double>("fs");
    QTest::addColumn<double>("cutoff");
    QTest::addColumn<double>("offset");
    // Every offered high-pass at every device rate, with dry-electrode offsets of either sign.
    for (double fs : {125.0, 250.0, 500.0, 1000.0})
        for (double fc : {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0})
            for (double offset : {300000.0, -300000.0, 100000.0})
                QTest::addRow("HP %g Hz at %g Hz, offset %g mV", fc, fs, offset / 1000.0)
                    << fs << fc << offset;
}

// Regression: with single-precision sections a 0.5 Hz high-pass at 1000 Hz turned a 100 mV
// electrode offset into an error of about 10 uV rms on a 17 uV EEG.
void TestFilters::accurateUnderElectrodeOffset()
{
    QFETCH(double, fs);
    QFETCH(double, cutoff);
    QFETCH(double, offset);
    const QVector<float> input = offsetEeg(offset, fs, 30.0);

    // The double-precision reference design, run one sample at a time, is the truth against which
    // both float paths are measured.
    std::vector<reference::Biquad> ref = reference::butterworth(true, 4, cutoff, fs);
    std::vector<double> expected(size_t(input.size()));
    for (int i = 0; i < input.size(); ++i)
        expected[size_t(i)] = reference::run(ref, input[i]);
    // Two identical filters: `block` filters the whole buffer, while `single` is fed one sample at
    // a time.
    ButterworthFilter block(AbstractFilter::HighPass, 4, float(fs), float(cutoff), float(cutoff));
    ButterworthFilter single(AbstractFilter::HighPass, 4, float(fs), float(cutoff), float(cutoff));
    QVector<float> y = input;
    block.Process(&y, -1);
    QVector<float> z = input;
    for (float& v : z)
        v = single.InternalProcess(v);

    const double error = rmsDifference(y, expected);
    // The bound of 0.1 uV rms is a hundred times below the 10 uV error described above.
    QVERIFY2(error < 0.1,
             qPrintable(QStringLiteral("%1 uV rms from the double-precision design").arg(error)));
    // The per-sample path must give exactly the same error as the block path.
    QCOMPARE(rmsDifference(z, expected), error);
}

// `QTEST_GUILESS_MAIN` builds a `main` on `QCoreApplication` that runs every private slot.
QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
