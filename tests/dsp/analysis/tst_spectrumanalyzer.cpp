// Spectrum analyzer: sizes, FFT arithmetic, amplitudes against a direct DFT in double precision,
// taper, windowing, rhythm shares and the frequency helpers; and the rhythm table.
#include "dsp/analysis/deredocommon.h"
#include "dsp/analysis/radix2fft.h"
#include "dsp/analysis/spectrumanalyzer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <complex>
#include <vector>

namespace {

// The textbook recursive transform: even/odd split, one temporary per level.
void recursiveFft(int n, const std::complex<float>* in, std::complex<float>* out)
{
    // Radix-2 decimation in time. n must be a power of two, since each level halves it down to 1.
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    const int h = n / 2;
    std::vector<std::complex<float>> even(h), odd(h), fe(h), fo(h);
    for (int i = 0; i < h; ++i) {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }
    recursiveFft(h, even.data(), fe.data());
    recursiveFft(h, odd.data(), fo.data());
    for (int k = 0; k < h; ++k) {
        std::complex<float> w;
        // w is e^(-2*pi*i*k/n), the twiddle that the twiddle test checks against std::polar.
        SpectrumAnalyzer::make_w(k, n, w);
        const std::complex<float> t = w * fo[k];
        // Butterfly: bins k and k + n/2 share the odd half's product with opposite signs.
        out[k] = fe[k] + t;
        out[k + h] = fe[k] - t;
    }
}

// Independent oracle of one amplitude spectrum: mean removal, the two Hann half-tapers and the
// gain correction, zero padding to m and a direct DFT, all in double precision.
std::vector<double> oracleSpectrum(const std::vector<float>& window, int m, double percent)
{
    const int n = static_cast<int>(window.size());
    std::vector<double> x(window.begin(), window.end());
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= n;
    for (double& v : x)
        v -= mean;
    // The taper length is twice the window times the percentage, capped at 50 %. For n = 500, 10 %
    // gives 100, and 50 % or more gives the whole 500.
    const int l = static_cast<int>(2.0 * n * std::min(percent / 100.0, 0.5));
    if (l >= 1) {
        std::vector<double> w(l);
        double sum = 0.0;
        for (int i = 0; i < l; ++i) {
            // Periodic Hann of length l (divided by l, not l - 1). Its sum is l / 2, for example
            // 50 for l = 100.
            w[i] = 0.5 * (1.0 - std::cos(2.0 * M_PI * i / l));
            sum += w[i];
        }
        // The rising half covers the first l/2 samples.
        for (int i = 0; i < l / 2; ++i)
            x[i] *= w[i];
        // The falling half covers the last l - l/2 samples, starting from taper index l/2. Samples
        // between the two halves keep weight 1.
        for (int i = n - l + l / 2, j = l / 2; i < n; ++i, ++j)
            x[i] *= w[j];
        // Restores the mean gain: n divided by the untapered count plus the taper sum. That is 500
        // / (400 + 50) at 10 %, and 500 / 250 = 2 for a full Hann.
        const double g = n / ((n - l) + sum);
        for (double& v : x)
            v *= g;
    }
    // Only bins 0 to m/2 of a real input are kept.
    std::vector<double> a(m / 2 + 1);
    for (int k = 0; k <= m / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i) {
            // Summing over the n samples with m in the exponent equals padding with m - n zeros.
            const double phi = -2.0 * M_PI * static_cast<double>(k) * i / m;
            re += x[i] * std::cos(phi);
            im += x[i] * std::sin(phi);
        }
        // Single-sided amplitude, twice the magnitude over n, so a sine of amplitude A reads A in
        // its bin.
        a[k] = 2.0 * std::sqrt(re * re + im * im) / n;
    }
    return a;
}

// An EEG-like test signal: offset, a few sines off the bin grid and noise.
std::vector<float> testSignal(int n, float rate, quint32 seed)
{
    // Seeded, so every call with the same seed gets the same samples.
    QRandomGenerator rng(seed);
    std::vector<float> s(n);
    for (int i = 0; i < n; ++i) {
        const double t = i / static_cast<double>(rate);
        // Offset 12, sines at 10.3, 3.1 and 21.7 Hz, and uniform noise within ±3. The sines fall
        // between the 0.25 Hz bins of a four-second window.
        s[i] = static_cast<float>(12.0 + 20.0 * std::sin(2 * M_PI * 10.3 * t) +
                                  8.0 * std::sin(2 * M_PI * 3.1 * t + 1.0) +
                                  4.0 * std::sin(2 * M_PI * 21.7 * t) + (rng.generateDouble() - 0.5) * 6.0);
    }
    return s;
}

QVector<float> toVector(const std::vector<float>& v)
{
    return QVector<float>(v.begin(), v.end());
}

void addStandardRhythms(SpectrumAnalyzer& a)
{
    // Five bands that together cover 0.5 to 50 Hz without overlap.
    a.addRhythm(QStringLiteral("alpha"), 8, 14);
    a.addRhythm(QStringLiteral("beta"), 14, 35);
    a.addRhythm(QStringLiteral("theta"), 4, 8);
    a.addRhythm(QStringLiteral("delta"), 0.5f, 4);
    a.addRhythm(QStringLiteral("gamma"), 35, 50);
}

} // namespace

class TestSpectrumAnalyzer : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void nfft_data();
    void nfft();
    void twiddle();
    void fftEqualsRecursiveTransform_data();
    void fftEqualsRecursiveTransform();
    void staticFftRefusesOtherSizes();
    void spectrumMatchesDirectDft_data();
    void spectrumMatchesDirectDft();
    void spectrumIsItsArithmeticToTheBit_data();
    void spectrumIsItsArithmeticToTheBit();
    void sineReadsBackItsAmplitude_data();
    void sineReadsBackItsAmplitude();
    void taperTable_data();
    void taperTable();
    void wrongWindowLengthGivesEmptySpectrum();
    void windowBookkeeping();
    void streamedFramesMatchTheirWindows();
    void backlogIsBounded();
    void settersClampAndRestart();
    void rhythmShares();
    void rhythmsEmptyCases();
    void rhythmsFrameAfterFrame();
    void bandAboveHighestBin();
    void customRhythmDivisor();
    void dominantAndAverageFrequency();
    void rhythmTable();
};

void TestSpectrumAnalyzer::sizes_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("seconds");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    // The window length is rate times seconds, and the FFT size is the next power of two at or
    // above it: 125 × 4 = 500 gives 512, and 250 × 0.1 = 25 gives 32.
    QTest::newRow("125 Hz, 4 s") << 125.0f << 4.0f << 500 << 512;
    QTest::newRow("64 Hz, 4 s (power of two kept)") << 64.0f << 4.0f << 256 << 256;
    QTest::newRow("250 Hz, 4 s") << 250.0f << 4.0f << 1000 << 1024;
    QTest::newRow("250 Hz, 0.1 s") << 250.0f << 0.1f << 25 << 32;
}

void TestSpectrumAnalyzer::sizes()
{
    QFETCH(float, rate);
    QFETCH(float, seconds);
    QFETCH(int, n);
    QFETCH(int, m);
    SpectrumAnalyzer a;
    a.configure(rate, seconds, 1.0f, 0.0f);
    QCOMPARE(a.getWindowLength(), n);
    QCOMPARE(a.getFftSize(), m);
    const QVector<float> f = a.getFrequencies();
    QCOMPARE(f.size(), m / 2 + 1);
    QCOMPARE(a.getFrequencyStep(), rate / m);
    // The step helper takes the window length, not the FFT size, and still returns rate / m.
    QCOMPARE(SpectrumAnalyzer::CalcSpectrumFrequenciesStep(rate, n), rate / m);
    // The last bin, m/2, is half the rate.
    QCOMPARE(f.last(), rate / 2);
    for (int k = 0; k < f.size(); ++k)
        QCOMPARE(f[k], static_cast<float>(k * static_cast<double>(rate) / m));
}

void TestSpectrumAnalyzer::nfft_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    // 0 stays 0, 1 stays 1, and any other length rounds up to a power of two.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("3") << 3 << 4;
    QTest::newRow("256") << 256 << 256;
    QTest::newRow("257") << 257 << 512;
    QTest::newRow("2^20") << (1 << 20) << (1 << 20);
}

void TestSpectrumAnalyzer::nfft()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QCOMPARE(SpectrumAnalyzer::CalcSpectrumNFFT(250.0f, n), m);
}

void TestSpectrumAnalyzer::twiddle()
{
    for (int n : {1, 2, 8, 1024}) {
        // k runs from -n to 2n, so negative and wrapped indices are covered too.
        for (int k = -n; k <= 2 * n; ++k) {
            std::complex<float> w;
            SpectrumAnalyzer::make_w(k, n, w);
            // Every multiple of n, negative ones included, must give exactly 1 + 0i.
            if (k % n == 0) {
                QCOMPARE(w.real(), 1.0f);
                QCOMPARE(w.imag(), 0.0f);
            } else {
                const std::complex<double> e = std::polar(1.0, -2.0 * M_PI * k / n);
                QVERIFY(std::abs(w.real() - e.real()) < 1e-7);
                QVERIFY(std::abs(w.imag() - e.imag()) < 1e-7);
            }
        }
    }
}

void TestSpectrumAnalyzer::fftEqualsRecursiveTransform_data()
{
    QTest::addColumn<int>("n");
    for (int n : {1, 2, 4, 8, 16, 64, 512, 1024, 4096})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

// Equal to the bit, but for the sign of zero (which == ignores); QCOMPARE on floats would accept
// a rounding difference.
bool sameBins(const float* re, const float* im, const std::vector<std::complex<float>>& expected,
              QString* where)
{
    for (int k = 0; k < static_cast<int>(expected.size()); ++k) {
        // != treats -0.0 and 0.0 as equal, and any NaN as a mismatch.
        if (re[k] != expected[k].real() || im[k] != expected[k].imag()) {
            *where = QStringLiteral("bin %1: (%2, %3), expected (%4, %5)")
                         .arg(k)
                         .arg(double(re[k]), 0, 'g', 9)
                         .arg(double(im[k]), 0, 'g', 9)
                         .arg(double(expected[k].real()), 0, 'g', 9)
                         .arg(double(expected[k].imag()), 0, 'g', 9);
            return false;
        }
    }
    return true;
}

// The iterative transform must reproduce the recursive one exactly, not only closely.
void TestSpectrumAnalyzer::fftEqualsRecursiveTransform()
{
    QFETCH(int, n);
    // Seeded by the size, so each row has its own reproducible input.
    QRandomGenerator rng(static_cast<quint32>(n));
    std::vector<std::complex<float>> in(n), expected(n), viaStatic(n);
    for (auto& c : in)
        c = std::complex<float>(static_cast<float>(rng.generateDouble() * 200 - 100),
                                static_cast<float>(rng.generateDouble() * 200 - 100));
    recursiveFft(n, in.data(), expected.data());

    const std::vector<std::complex<float>> inCopy = in;
    SpectrumAnalyzer::fft(n, in.data(), viaStatic.data());
    // The static transform leaves its input untouched.
    QVERIFY(in == inCopy);
    std::vector<float> re(n), im(n);
    for (int k = 0; k < n; ++k) {
        re[k] = viaStatic[k].real();
        im[k] = viaStatic[k].imag();
    }
    QString where;
    QVERIFY2(sameBins(re.data(), im.data(), expected, &where), qPrintable(where));

    // The real-input path used by the analyzer (its own first stages), unpadded and zero-padded;
    // one plan for all, so that a shorter input must not see the previous one's samples.
    Radix2Fft plan(n);
    // Full, shortened and single-sample inputs, for example 64, 55 and 1 for n = 64; for n = 1 all
    // three are 1.
    for (int count : {n, std::max(1, n - n / 7), 1}) {
        std::vector<float> real(count);
        std::vector<std::complex<float>> padded(n, std::complex<float>(0.0f, 0.0f));
        for (int i = 0; i < count; ++i) {
            real[i] = in[i].real();
            padded[i] = std::complex<float>(real[i], 0.0f);
        }
        // The expected bins come from the recursive transform of the same samples zero-padded to
        // n.
        recursiveFft(n, padded.data(), expected.data());
        plan.transformReal(real.data(), count);
        QVERIFY2(sameBins(plan.real(), plan.imag(), expected, &where),
                 qPrintable(QStringLiteral("%1 samples: %2").arg(count).arg(where)));
    }
}

void TestSpectrumAnalyzer::staticFftRefusesOtherSizes()
{
    std::vector<std::complex<float>> in(6, std::complex<float>(1.0f, 0.0f));
    std::vector<std::complex<float>> out(6, std::complex<float>(7.0f, 7.0f));
    // 6 is not a power of two, so the output keeps its previous contents.
    SpectrumAnalyzer::fft(6, in.data(), out.data());
    for (const auto& c : out)
        QCOMPARE(c, std::complex<float>(7.0f, 7.0f));

    QVector<float> samples{1, 2, 3};
    QVector<std::complex<float>> converted;
    // Three samples padded to 8 become the real parts of complex values, and the rest are zeros.
    SpectrumAnalyzer::ConvertDataForFFt(8, samples, converted);
    QCOMPARE(converted.size(), 8);
    QCOMPARE(converted[2], std::complex<float>(3.0f, 0.0f));
    QCOMPARE(converted[7], std::complex<float>(0.0f, 0.0f));
    // A size below the sample count keeps all three samples instead of cutting them.
    SpectrumAnalyzer::ConvertDataForFFt(2, samples, converted);
    QCOMPARE(converted.size(), 3);
}

void TestSpectrumAnalyzer::spectrumMatchesDirectDft_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("percent");
    QTest::newRow("125 Hz, no taper") << 125.0f << 0.0f;
    QTest::newRow("125 Hz, 10 %") << 125.0f << 10.0f;
    QTest::newRow("125 Hz, 50 %") << 125.0f << 50.0f;
    QTest::newRow("250 Hz, 25 %") << 250.0f << 25.0f;
    QTest::newRow("100 Hz, 33 % (odd taper length)") << 100.0f << 33.3f;
}

void TestSpectrumAnalyzer::spectrumMatchesDirectDft()
{
    QFETCH(float, rate);
    QFETCH(float, percent);
    SpectrumAnalyzer a;
    a.configure(rate, 4.0f, 1.0f, percent);
    const int n = a.getWindowLength();
    const std::vector<float> s = testSignal(n, rate, 7);
    const QVector<float> spectrum = a.calculateSpectrum(toVector(s));
    const std::vector<double> expected = oracleSpectrum(s, a.getFftSize(), percent);
    QCOMPARE(spectrum.size(), static_cast<int>(expected.size()));
    // Errors are measured against the largest expected bin, so every bin is held to 2e-5 of the
    // peak.
    double peak = 0.0;
    for (double v : expected)
        peak = std::max(peak, v);
    for (int k = 0; k < spectrum.size(); ++k) {
        if (std::abs(spectrum[k] - expected[k]) > 2e-5 * peak)
            QFAIL(qPrintable(
                QStringLiteral("bin %1: %2, expected %3").arg(k).arg(spectrum[k]).arg(expected[k])));
    }
    // The returned spectrum is also stored as the last one.
    QCOMPARE(a.getLastSpectrum(), spectrum);
}

void TestSpectrumAnalyzer::spectrumIsItsArithmeticToTheBit_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("percent");
    QTest::newRow("250 Hz, 50 %") << 250.0f << 50.0f;
    QTest::newRow("125 Hz, no taper") << 125.0f << 0.0f;
    QTest::newRow("100 Hz, 33 % (odd taper length)") << 100.0f << 33.3f;
    QTest::newRow("1.5 Hz, 20 % (one vector step and one bin)") << 1.5f << 20.0f;
}

// The spectrum's steps as the class defines them, one at a time and sample by sample, with the
// recursive transform: the analyzer's fused and vectorised passes must give the same floats, and
// the rhythm total must be the float sum of the amplitudes in bin order.
void TestSpectrumAnalyzer::spectrumIsItsArithmeticToTheBit()
{
    QFETCH(float, rate);
    QFETCH(float, percent);
    SpectrumAnalyzer a;
    // Without any rhythm the last total stays 0, as customRhythmDivisor shows, so one band
    // spanning every bin is added.
    a.addRhythm(QStringLiteral("all"), 0.0f, 1000.0f);
    a.configure(rate, 4.0f, 1.0f, percent);
    const int n = a.getWindowLength();
    const int m = a.getFftSize();
    const std::vector<float> s = testSignal(n, rate, 21);

    double sum = 0.0;
    for (float v : s)
        sum += v;
    // The mean is summed in double, then rounded to float before it is subtracted in float.
    const float mean = static_cast<float>(sum / n);
    std::vector<float> w(s.begin(), s.end());
    for (float& v : w)
        v -= mean;
    const int l = static_cast<int>(2.0 * n * std::min(percent / 100.0, 0.5));
    if (l >= 1) {
        std::vector<double> taper(l);
        double taperSum = 0.0;
        for (int i = 0; i < l; ++i) {
            taper[i] = 0.5 * (1.0 - std::cos(2.0 * M_PI * i / l));
            taperSum += taper[i];
        }
        for (int i = 0; i < l / 2; ++i)
            w[i] = static_cast<float>(w[i] * taper[i]);
        for (int i = n - l + l / 2, j = l / 2; i < n; ++i, ++j)
            w[i] = static_cast<float>(w[i] * taper[j]);
        const double gain = n / ((n - l) + taperSum);
        for (float& v : w)
            v = static_cast<float>(v * gain);
    }
    std::vector<std::complex<float>> x(m, std::complex<float>(0.0f, 0.0f)), y(m);
    // The windowed samples are zero-padded to m as complex inputs.
    for (int i = 0; i < n; ++i)
        x[i] = std::complex<float>(w[i], 0.0f);
    recursiveFft(m, x.data(), y.data());
    QVector<float> expected(m / 2 + 1);
    float total = 0.0f;
    for (int k = 0; k < expected.size(); ++k) {
        const double re = y[k].real(), im = y[k].imag();
        // The magnitude is taken in double, then multiplied and divided in float in this order.
        expected[k] = 2.0f * static_cast<float>(std::sqrt(re * re + im * im)) / static_cast<float>(n);
        // A running float sum in bin order, the order the total must match.
        total += expected[k];
    }

    const QVector<float> spectrum = a.calculateSpectrum(toVector(s));
    QCOMPARE(spectrum.size(), expected.size());
    for (int k = 0; k < spectrum.size(); ++k)
        QVERIFY2(spectrum[k] == expected[k], qPrintable(QStringLiteral("bin %1: %2, expected %3")
                                                            .arg(k)
                                                            .arg(double(spectrum[k]), 0, 'g', 9)
                                                            .arg(double(expected[k]), 0, 'g', 9)));
    // Exact float equality, not QCOMPARE's fuzzy comparison.
    QVERIFY(a.getLastTotal() == total);
}

void TestSpectrumAnalyzer::sineReadsBackItsAmplitude_data()
{
    QTest::addColumn<float>("percent");
    QTest::addColumn<int>("bin");
    QTest::newRow("no taper, 10 Hz") << 0.0f << 40;
    QTest::newRow("Hann, 10 Hz") << 50.0f << 40;
    QTest::newRow("no taper, 31.25 Hz") << 0.0f << 125;
}

// A sine with a whole number of periods in the window lands in one bin; with the full Hann taper
// the gain correction (2) restores the peak that the window halves.
void TestSpectrumAnalyzer::sineReadsBackItsAmplitude()
{
    QFETCH(float, percent);
    QFETCH(int, bin);
    // 128 Hz for 4 s gives n = m = 512, with no padding and bins of 0.25 Hz. Bin 40 is 10 Hz, and
    // bin 125 is 31.25 Hz.
    const float rate = 128.0f;
    const double amplitude = 7.5;
    SpectrumAnalyzer a;
    a.configure(rate, 4.0f, 1.0f, percent);
    const int n = a.getWindowLength();
    QCOMPARE(n, 512);
    QVector<float> s(n);
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<float>(3.0 + amplitude * std::sin(2.0 * M_PI * bin * i / n + 0.3));
    const QVector<float> spectrum = a.calculateSpectrum(std::move(s));
    QVERIFY(std::abs(spectrum[bin] - amplitude) < 1e-4);
    QVERIFY(spectrum[0] < 1e-4); // the mean is removed
    if (percent == 0.0f) {
        for (int k = 0; k < spectrum.size(); ++k) {
            if (k != bin)
                QVERIFY2(spectrum[k] < 1e-4, qPrintable(QString::number(k)));
        }
    } else {
        // A full periodic Hann leaves half the amplitude in the centre bin and a quarter in each
        // neighbour. The gain of 2 turns these into A and A/2.
        QVERIFY(std::abs(spectrum[bin - 1] - amplitude / 2) < 1e-4);
        QVERIFY(std::abs(spectrum[bin + 1] - amplitude / 2) < 1e-4);
    }
}

void TestSpectrumAnalyzer::taperTable_data()
{
    QTest::addColumn<float>("percent");
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("gain");
    QTest::newRow("0 %") << 0.0f << 0 << 1.0;
    // With n = 500, 10 % gives a taper of 100 whose sum is 50, so the gain is 500 / (400 + 50).
    QTest::newRow("10 %") << 10.0f << 100 << 500.0 / (400.0 + 50.0);
    QTest::newRow("50 %") << 50.0f << 500 << 2.0;
    // 80 % is clamped to 50 %, the whole window.
    QTest::newRow("80 % clamps to 50 %") << 80.0f << 500 << 2.0;
}

void TestSpectrumAnalyzer::taperTable()
{
    QFETCH(float, percent);
    QFETCH(int, length);
    QFETCH(double, gain);
    SpectrumAnalyzer a;
    a.configure(125.0f, 4.0f, 1.0f, percent);
    QVERIFY(a.getTaperTable().empty()); // built lazily
    a.calculateSpectrum(toVector(testSignal(a.getWindowLength(), 125.0f, 1)));
    const std::vector<double>& w = a.getTaperTable();
    QCOMPARE(static_cast<int>(w.size()), length);
    for (int i = 0; i < length; ++i)
        QVERIFY(std::abs(w[i] - 0.5 * (1.0 - std::cos(2.0 * M_PI * i / length))) < 1e-15);
    if (length > 0)
        QVERIFY(std::abs(a.getTaperGain() - gain) < 1e-12);
    // A refresh marks it for rebuilding.
    a.setWindowSize(2.0f);
    QVERIFY(a.getTaperTable().empty());
}

void TestSpectrumAnalyzer::wrongWindowLengthGivesEmptySpectrum()
{
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    a.configure(125.0f, 4.0f, 1.0f, 0.0f);
    // 500 samples fill the 125 Hz × 4 s window.
    a.calculateSpectrum(toVector(testSignal(500, 125.0f, 2)));
    QVERIFY(!a.getLastSpectrum().isEmpty());
    // One sample short gives an empty result and clears both the stored spectrum and the total.
    QVERIFY(a.calculateSpectrum(QVector<float>(499, 1.0f)).isEmpty());
    QVERIFY(a.getLastSpectrum().isEmpty());
    QCOMPARE(a.getLastTotal(), 0.0f);
}

void TestSpectrumAnalyzer::windowBookkeeping()
{
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    a.configure(125.0f, 4.0f, 1.0f, 50.0f);
    const int n = a.getWindowLength();
    const int step = a.getStepLength();
    // 125 Hz × 1 s step.
    QCOMPARE(step, 125);
    QSignalSpy spectra(&a, &SpectrumAnalyzer::spectrumCalculated);
    QSignalSpy rhythms(&a, &SpectrumAnalyzer::spectrumRhythmsCalculated);
    const std::vector<float> s = testSignal(n + step, 125.0f, 3);

    // One sample short of a window: no spectrum and no signal.
    QVERIFY(a.addDataSample(QVector<float>(s.begin(), s.begin() + n - 1)).isEmpty());
    QCOMPARE(a.bufferedSamples(), n - 1);
    QCOMPARE(spectra.count(), 0);

    // N + step buffered: one spectrum (of the first N samples), N left.
    const QVector<float> spectrum = a.addDataSample(QVector<float>(s.begin() + n - 1, s.end()));
    // An FFT size of 512 gives 257 bins.
    QCOMPARE(spectrum.size(), 257);
    QCOMPARE(a.bufferedSamples(), n);
    QCOMPARE(spectra.count(), 1);
    QCOMPARE(rhythms.count(), 1);
    // The signal carries the same spectrum that is returned.
    QCOMPARE(spectra.at(0).at(0).value<QVector<float>>(), spectrum);
    SpectrumAnalyzer check;
    check.configure(125.0f, 4.0f, 1.0f, 50.0f);
    // A separate analyzer given the first window directly must agree exactly.
    QCOMPARE(check.calculateSpectrum(QVector<float>(s.begin(), s.begin() + n)), spectrum);

    // The N left form the next window (starting one step later).
    const QVector<float> next = a.addDataSample(QVector<float>());
    // An empty block still yields the frame whose window is already buffered, and n - step = 375
    // samples remain afterwards.
    QCOMPARE(next, check.calculateSpectrum(QVector<float>(s.begin() + step, s.end())));
    QCOMPARE(a.bufferedSamples(), n - step);
}

// A long stream in blocks that do not divide the step: every frame must be the spectrum of the
// window one step after the previous, also after the buffer has dropped and compacted its oldest
// samples many times over.
void TestSpectrumAnalyzer::streamedFramesMatchTheirWindows()
{
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    // n = 250 and step = 25 samples.
    a.configure(125.0f, 2.0f, 0.2f, 50.0f);
    SpectrumAnalyzer check;
    check.configure(125.0f, 2.0f, 0.2f, 50.0f);
    const int n = a.getWindowLength();
    const int step = a.getStepLength();
    // n + 40 steps of samples give window starts 0, 25, … 1000, which is 41 frames.
    const std::vector<float> s = testSignal(n + 40 * step, 125.0f, 11);
    int frames = 0;
    // Blocks of 7 are smaller than the step, so no backlog builds up between frames.
    for (size_t at = 0; at < s.size(); at += 7) {
        const size_t end = std::min(s.size(), at + 7);
        const QVector<float> spectrum = a.addDataSample(QVector<float>(s.begin() + at, s.begin() + end));
        if (spectrum.isEmpty())
            continue;
        const auto from = s.begin() + frames * step;
        QVERIFY2(spectrum == check.calculateSpectrum(QVector<float>(from, from + n)),
                 qPrintable(QStringLiteral("frame %1").arg(frames)));
        ++frames;
    }
    QCOMPARE(frames, 41);
}

void TestSpectrumAnalyzer::backlogIsBounded()
{
    SpectrumAnalyzer a;
    a.configure(125.0f, 4.0f, 0.5f, 0.0f);
    const int n = a.getWindowLength();
    const int step = a.getStepLength();
    for (int i = 0; i < 20; ++i) {
        // Three windows of data per call still give one spectrum, and the excess is dropped so
        // that the buffer never exceeds n + step.
        QVERIFY(!a.addDataSample(QVector<float>(3 * n, 1.0f)).isEmpty()); // one spectrum per call
        QVERIFY(a.bufferedSamples() <= n + step);
    }
}

void TestSpectrumAnalyzer::settersClampAndRestart()
{
    SpectrumAnalyzer a;
    a.configure(125.0f, 4.0f, 1.0f, 0.0f);
    a.addDataSample(QVector<float>(100, 1.0f));
    QCOMPARE(a.bufferedSamples(), 100);
    // Changing a setting drops the buffered samples; 70 % is clamped to 50 %.
    a.setSmoothingWindowPercent(70.0f);
    QCOMPARE(a.bufferedSamples(), 0);
    QCOMPARE(a.getSmoothingWindowPercent(), 50.0f);
    a.setSmoothingWindowPercent(-1.0f);
    QCOMPARE(a.getSmoothingWindowPercent(), 0.0f);
    // The window size is kept at or above 0.1 s, and the step at or above 0.01 s.
    a.setWindowSize(0.01f);
    QCOMPARE(a.getWindowSize(), 0.1f);
    a.setWindowStep(0.0f);
    QCOMPARE(a.getWindowStep(), 0.01f);
    // A negative rate becomes 0, which leaves no window, no bins and no spectra.
    a.setDataFrequency(-5.0f);
    QCOMPARE(a.getDataFrequency(), 0.0f);
    QCOMPARE(a.getWindowLength(), 0);
    QVERIFY(a.getFrequencies().isEmpty());
    QVERIFY(a.addDataSample(QVector<float>(10, 1.0f)).isEmpty());
    // Absurd sizes are limited instead of overflowing.
    a.configure(1e6f, 1e6f, 1e6f, 0.0f);
    QCOMPARE(a.getWindowLength(), SpectrumAnalyzer::kMaxWindowSamples);
    // A step that rounds to 0 samples still advances.
    a.configure(10.0f, 1.0f, 0.01f, 0.0f);
    QCOMPARE(a.getStepLength(), 1);
}

void TestSpectrumAnalyzer::rhythmShares()
{
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    a.configure(125.0f, 4.0f, 1.0f, 25.0f);
    const QVector<float> spectrum = a.calculateSpectrum(toVector(testSignal(500, 125.0f, 4)));
    const QMap<QString, float> map = a.getLastRhythms();
    // Five bands plus "sum".
    QCOMPARE(map.size(), 6);
    QVERIFY(map.contains(QStringLiteral("sum")));
    const QVector<float> f = a.getFrequencies();
    double total = 0.0;
    for (float v : spectrum)
        total += v;
    // "sum" is the total of all amplitudes.
    QVERIFY(std::abs(map.value(QStringLiteral("sum")) - total) < 1e-4 * total);
    double shares = 0.0;
    for (const SpectrumRhythm& r : a.getRhythms()) {
        double band = 0.0;
        for (int k = 0; k < f.size(); ++k) {
            // Band membership is half-open, low ≤ f < high, so a bin on a shared edge counts once.
            if (f[k] >= r.lowFrequency && f[k] < r.highFrequency)
                band += spectrum[k];
        }
        const double expected = band * 100.0 / total;
        QVERIFY2(std::abs(map.value(r.name) - expected) < 1e-3, qPrintable(r.name));
        shares += map.value(r.name);
    }
    QVERIFY(shares <= 100.0 + 1e-3);
    QVERIFY(shares > 90.0); // 0.5-50 Hz holds nearly all of this signal
    QVERIFY(map.value(QStringLiteral("alpha")) > map.value(QStringLiteral("gamma")));
    // Recomputing from the returned spectrum gives the same map.
    QCOMPARE(a.calculateRhythms(spectrum), map);
}

void TestSpectrumAnalyzer::rhythmsEmptyCases()
{
    SpectrumAnalyzer none;
    none.configure(125.0f, 4.0f, 1.0f, 0.0f);
    QVERIFY(!none.calculateSpectrum(toVector(testSignal(500, 125.0f, 5))).isEmpty());
    // With no rhythms configured there is no map at all, not even "sum".
    QVERIFY(none.getLastRhythms().isEmpty());

    SpectrumAnalyzer zero;
    addStandardRhythms(zero);
    zero.configure(125.0f, 4.0f, 1.0f, 0.0f);
    zero.calculateSpectrum(QVector<float>(500, 3.0f)); // constant: nothing left after the mean
    QVERIFY(zero.getLastRhythms().isEmpty());
    QVERIFY(zero.calculateRhythms(QVector<float>(10, 1.0f)).isEmpty()); // shorter than the bands
}

// Frame after frame the analyzer rewrites its own rhythm map in place and keeps the shares by
// index. Guards against values written to the wrong key, a stale layout after a frame with no
// rhythms, a copy held by a caller changing under it, and index shares that differ from the map.
void TestSpectrumAnalyzer::rhythmsFrameAfterFrame()
{
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    a.addRhythm(QStringLiteral("beta"), 20, 30);    // a second band of a name: the last one counts
    a.addRhythm(QStringLiteral("above"), 100, 200); // above every bin at 125 Hz
    a.configure(125.0f, 4.0f, 1.0f, 25.0f);
    const QVector<SpectrumRhythm> rhythms = a.getRhythms();
    QMap<QString, float> held;   // a caller's copy of the previous frame's map
    QVector<float> heldSpectrum; // and the spectrum it came from
    for (int frame = 0; frame < 8; ++frame) {
        // A constant window (no rhythms at all) in the middle.
        const QVector<float> window =
            frame == 4 ? QVector<float>(500, 3.0f) : toVector(testSignal(500, 125.0f, 10 + frame));
        const QVector<float> spectrum = a.calculateSpectrum(QVector<float>(window));
        const QMap<QString, float> map = a.getLastRhythms();
        QCOMPARE(map, a.calculateRhythms(spectrum)); // computed afresh into an empty map
        QCOMPARE(map.isEmpty(), frame == 4);
        QCOMPARE(map.value(QStringLiteral("above"), -1.0f), frame == 4 ? -1.0f : 0.0f); // no bin: 0 %
        for (int r = 0; r < rhythms.size(); ++r) {
            if (r == 1)
                continue; // "beta": the map holds the second band of that name
            // Index r of the configured list reads the same share that the map holds under that
            // name.
            QCOMPARE(a.lastRhythmShare(r), map.value(rhythms[r].name));
        }
        // The index-based sum matches the map's "sum".
        QCOMPARE(a.lastRhythmSum(), map.value(QStringLiteral("sum")));
        if (frame > 0)
            QCOMPARE(held, a.calculateRhythms(heldSpectrum));
        held = map;
        heldSpectrum = spectrum;
    }
}

void TestSpectrumAnalyzer::bandAboveHighestBin()
{
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    a.configure(50.0f, 4.0f, 1.0f, 0.0f); // highest bin 25 Hz
    const QVector<QPair<int, int>> bins = a.getRhythmBins();
    // A band with no bins gets the empty range (0, 0).
    QCOMPARE(bins.at(4), qMakePair(0, 0)); // gamma 35-50 Hz
    a.calculateSpectrum(toVector(testSignal(200, 50.0f, 6)));
    const QMap<QString, float> map = a.getLastRhythms();
    // Such a band reads 0 rather than being absent from the map.
    QCOMPARE(map.value(QStringLiteral("gamma"), -1.0f), 0.0f);
    QVERIFY(map.value(QStringLiteral("alpha")) > 0.0f);
}

void TestSpectrumAnalyzer::customRhythmDivisor()
{
    // Amplitudes large enough for an integer mean above 0.
    std::vector<float> loud = testSignal(500, 125.0f, 8);
    for (float& v : loud)
        v *= 40.0f;
    SpectrumAnalyzer a;
    addStandardRhythms(a);
    a.configure(125.0f, 4.0f, 1.0f, 0.0f);
    QCOMPARE(a.calculateCustomRhythm(8.0f, 14.0f), 0.0f); // no spectrum yet
    const QVector<float> spectrum = a.calculateSpectrum(toVector(loud));
    const QVector<float> f = a.getFrequencies();
    auto bandSum = [&](float low, float high) {
        float s = 0.0f;
        for (int k = 0; k < f.size(); ++k) {
            if (f[k] >= low && f[k] < high)
                s += spectrum[k];
        }
        return s;
    };
    // With rhythms the divisor is the total, and the result a fraction.
    const float fraction = a.calculateCustomRhythm(8.0f, 14.0f);
    // The custom band equals the alpha share divided by 100.
    QVERIFY(std::abs(fraction - a.getLastRhythms().value(QStringLiteral("alpha")) / 100.0f) < 1e-5f);

    // Without rhythms the last total is 0 and the integer mean amplitude is the divisor.
    SpectrumAnalyzer bare;
    bare.configure(125.0f, 4.0f, 1.0f, 0.0f);
    bare.calculateSpectrum(toVector(loud));
    long long running = 0;
    for (float v : spectrum)
        running = static_cast<long long>(running + v);
    const long long mean = running / spectrum.size();
    QVERIFY(mean > 0);
    const float expected = bandSum(8.0f, 14.0f) / static_cast<float>(mean);
    QVERIFY(std::abs(bare.calculateCustomRhythm(8.0f, 14.0f) - expected) < 1e-5f * expected);
    // The integer mean divisor is what the last total then reports.
    QCOMPARE(bare.getLastTotal(), static_cast<float>(mean));

    // A spectrum whose amplitudes are all below 1 has an integer mean of 0: result 0.
    SpectrumAnalyzer small;
    small.configure(125.0f, 4.0f, 1.0f, 0.0f);
    QVector<float> tiny(500);
    for (int i = 0; i < 500; ++i)
        tiny[i] = static_cast<float>(0.01 * std::sin(0.3 * i));
    small.calculateSpectrum(std::move(tiny));
    QCOMPARE(small.calculateCustomRhythm(0.0f, 60.0f), 0.0f);
}

void TestSpectrumAnalyzer::dominantAndAverageFrequency()
{
    SpectrumAnalyzer a;
    a.addRhythm(QStringLiteral("alpha"), 8, 14);
    // n = m = 256 gives 129 bins of 0.25 Hz, and alpha at 8-14 Hz is bins 32 to 55.
    a.configure(64.0f, 4.0f, 1.0f, 0.0f); // 0.25 Hz bins
    // Keeps the per-band amplitude lists that the frequency helpers read.
    a.setOutputRhythmsValues(true);
    QVector<float> spectrum(129, 0.1f);
    spectrum[40] = 5.0f; // 10 Hz spike
    for (int k = 48; k <= 52; ++k)
        spectrum[k] = 3.0f; // 12-13 Hz hump
    a.calculateRhythms(spectrum);
    QCOMPARE(a.getLastRhythmsValues().value(QStringLiteral("alpha")).size(), 24); // bins 32..55
    // Width 0 picks the single highest bin, 40, at 10 Hz.
    QCOMPARE(a.calcMaximumDominantFrequency(QStringLiteral("alpha"), 0.0), 10.0f);
    // Groups of 4 bins: the hump (12) beats the spike (5.3); first of the equal groups 48-51.
    QVERIFY(std::abs(a.calcMaximumDominantFrequency(QStringLiteral("alpha"), 1.0) - 12.375f) < 1e-5f);
    // A group wider than the band: the whole band's weighted mean.
    const float average = a.calcWeightedAverageFrequency(QStringLiteral("alpha"));
    double num = 0.0, den = 0.0;
    for (int k = 32; k < 56; ++k) {
        // Bin k is k × 0.25 Hz.
        num += spectrum[k] * k * 0.25;
        den += spectrum[k];
    }
    QVERIFY(std::abs(average - num / den) < 1e-4);
    QVERIFY(std::abs(a.calcMaximumDominantFrequency(QStringLiteral("alpha"), 100.0) - average) < 1e-4f);
    // "sum" covers the whole spectrum, whose peak is the same 10 Hz spike.
    QCOMPARE(a.calcMaximumDominantFrequency(QStringLiteral("sum"), 0.0), 10.0f);
    // Unknown band names give 0.
    QCOMPARE(a.calcMaximumDominantFrequency(QStringLiteral("mu"), 0.0), 0.0f);
    QCOMPARE(a.calcWeightedAverageFrequency(QStringLiteral("mu")), 0.0f);

    SpectrumAnalyzer off; // values not kept
    off.addRhythm(QStringLiteral("alpha"), 8, 14);
    off.configure(64.0f, 4.0f, 1.0f, 0.0f);
    off.calculateRhythms(spectrum);
    // Without setOutputRhythmsValues the band values are not kept, so the helper gives 0.
    QCOMPARE(off.calcMaximumDominantFrequency(QStringLiteral("alpha"), 0.0), 0.0f);
}

void TestSpectrumAnalyzer::rhythmTable()
{
    const QList<RhythmRef>& r = DeredoCommon::StandardRhythms();
    // Five standard rhythms in table order, which differs from the order addStandardRhythms uses.
    QCOMPARE(r.size(), 5);
    const QStringList order{"alpha", "beta", "gamma", "delta", "theta"};
    const QVector<QPair<float, float>> bands{{8, 14}, {14, 35}, {35, 50}, {0.5f, 4}, {4, 8}};
    const QList<QByteArray> symbols{"\xCE\xB1", "\xCE\xB2", "\xCE\xB3", "\xCE\xB4", "\xCE\xB8"};
    const QStringList colours{"#7C2", "#C21", "#EB0", "#657", "#28D"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(r[i].name, order[i]);
        QCOMPARE(r[i].lowFrequency, bands[i].first);
        QCOMPARE(r[i].highFrequency, bands[i].second);
        QCOMPARE(r[i].symbol.toUtf8(), symbols[i]);
        QCOMPARE(r[i].colorText, colours[i]);
        QVERIFY(r[i].color.isValid());
    }
    // Every call returns the same object.
    QCOMPARE(&DeredoCommon::StandardRhythms(), &r); // built once, shared
    // Three-digit colour text doubles each digit: #7C2 is 0x77, 0xCC, 0x22.
    QCOMPARE(r[0].color, QColor(0x77, 0xCC, 0x22));
    // The lookups also know "mu", which is not among the five standard rhythms.
    QCOMPARE(DeredoCommon::RhythmSymbol(QStringLiteral("mu")).toUtf8(), QByteArray("\xCE\xBC"));
    QCOMPARE(DeredoCommon::RhythmColorText(QStringLiteral("mu")), QStringLiteral("#7BF"));
    // An unknown name gives an empty symbol.
    QVERIFY(DeredoCommon::RhythmSymbol(QStringLiteral("kappa")).isEmpty());
}

QTEST_GUILESS_MAIN(TestSpectrumAnalyzer)
#include "tst_spectrumanalyzer.moc"
