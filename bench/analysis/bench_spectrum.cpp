// One spectrum frame per channel at the engine's defaults (250 Hz, 4 s window, 0.5 s step, 50 %
// taper, five rhythms): our analyzer against the same frame computed with FFTW, in frames per
// second on one core. The ratios are printed at the end.
#include "dsp/analysis/custommathalgorithm.h"
#include "dsp/analysis/formulavalidator.h"
#include "dsp/analysis/radix2fft.h"
#include "dsp/analysis/spectrumanalyzer.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QCoreApplication>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Engine defaults: 250 Hz sampling, a 4 s window, a 0.5 s step and a 50 % taper.
constexpr float kRate = 250.0f;
constexpr float kWindow = 4.0f;
constexpr float kStep = 0.5f;
constexpr float kPercent = 50.0f;

struct Band
{
    float low, high;
};
// Same bands and order as configure's rhythms (alpha, beta, theta, delta, gamma), so m_shares[b]
// matches the analyzer's b-th rhythm.
const Band kBands[] = {{8, 14}, {14, 35}, {4, 8}, {0.5f, 4}, {35, 50}};

std::vector<float> makeSignal(int n)
{
    // A fixed seed, so every run and both peers see the same signal.
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    std::vector<float> s(n);
    for (int i = 0; i < n; ++i)
        s[i] = 20.0f * std::sin(2.0f * 3.14159265f * 10.3f * i / kRate) + noise(rng) + 5.0f;
    return s;
}

void configure(SpectrumAnalyzer& a)
{
    a.addRhythm(QStringLiteral("alpha"), 8, 14);
    a.addRhythm(QStringLiteral("beta"), 14, 35);
    a.addRhythm(QStringLiteral("theta"), 4, 8);
    a.addRhythm(QStringLiteral("delta"), 0.5f, 4);
    a.addRhythm(QStringLiteral("gamma"), 35, 50);
    a.configure(kRate, kWindow, kStep, kPercent);
}

// The same frame with FFTW doing the transform: mean removal, cached taper and gain, zero padding,
// transform, 2|X|/N amplitudes and the five band sums.
class FftwFrame
{
public:
    FftwFrame(int n, int m, bool realInput) : m_n(n), m_m(m), m_real(realInput)
    {
        // With l equal to n there is no flat part: n - l is 0 below and the taper covers every
        // sample.
        const int l = n; // 50 %: one Hann window over the whole frame
        m_taper.resize(l);
        double sum = 0.0;
        for (int i = 0; i < l; ++i) {
            m_taper[i] = 0.5 * (1.0 - std::cos(2.0 * M_PI * i / l));
            sum += m_taper[i];
        }
        // The Hann weights sum to l/2, so for n = 1000 the gain is 1000 / 500 = 2. This restores
        // the amplitude the taper takes away.
        m_gain = n / ((n - l) + sum);
        m_in = fftwf_alloc_real(m);
        m_cin = fftwf_alloc_complex(m);
        m_out = fftwf_alloc_complex(m);
        // FFTW_MEASURE plans by running trial transforms on the arrays, so they must be filled
        // only after this line, as run does.
        m_plan = realInput ? fftwf_plan_dft_r2c_1d(m, m_in, m_out, FFTW_MEASURE)
                           : fftwf_plan_dft_1d(m, m_cin, m_out, FFTW_FORWARD, FFTW_MEASURE);
        m_spectrum.resize(m / 2 + 1);
        // Bin width in Hz. For m = 1024 it is 250 / 1024 ≈ 0.244 Hz.
        const float step = kRate / m;
        // start is the first bin at or above the low edge, and end the first at or above the high
        // edge (exclusive). For m = 1024, alpha runs over bins 33 to 57, since 33 × 0.244 ≈ 8.06
        // and 58 × 0.244 ≈ 14.16. An edge above the Nyquist frequency leaves the bound at 0.
        for (const Band& b : kBands) {
            int start = 0, end = 0;
            for (int k = 0; k <= m / 2; ++k)
                if (k * step >= b.low) {
                    start = k;
                    break;
                }
            for (int k = 0; k <= m / 2; ++k)
                if (k * step >= b.high) {
                    end = k;
                    break;
                }
            m_bins.push_back({start, end});
        }
        m_window.resize(n);
    }
    ~FftwFrame()
    {
        fftwf_destroy_plan(m_plan);
        fftwf_free(m_in);
        fftwf_free(m_cin);
        fftwf_free(m_out);
    }

    const std::vector<float>& run(const float* samples)
    {
        double sum = 0.0;
        for (int i = 0; i < m_n; ++i)
            sum += samples[i];
        const float mean = static_cast<float>(sum / m_n);
        for (int i = 0; i < m_n; ++i) {
            // Mean removal and taper are done in double and rounded to float once per sample.
            const float x = static_cast<float>((samples[i] - mean) * m_taper[i]);
            m_window[i] = static_cast<float>(x * m_gain);
        }
        if (m_real) {
            std::copy(m_window.begin(), m_window.end(), m_in);
            // Samples past n up to m are zero padding.
            std::fill(m_in + m_n, m_in + m_m, 0.0f);
        } else {
            for (int i = 0; i < m_m; ++i) {
                m_cin[i][0] = i < m_n ? m_window[i] : 0.0f;
                m_cin[i][1] = 0.0f;
            }
        }
        fftwf_execute(m_plan);
        float total = 0.0f;
        for (int k = 0; k <= m_m / 2; ++k) {
            const double re = m_out[k][0], im = m_out[k][1];
            // Amplitude is 2|X|/n, scaled by the frame length n and not by the padded size m.
            m_spectrum[k] = 2.0f * static_cast<float>(std::sqrt(re * re + im * im)) / m_n;
            total += m_spectrum[k];
        }
        for (size_t b = 0; b < m_bins.size(); ++b) {
            float s = 0.0f;
            for (int k = m_bins[b].first; k < m_bins[b].second; ++k)
                s += m_spectrum[k];
            // Each band's share is a percentage of the summed amplitude of all bins 0 to m/2.
            m_shares[b] = s * 100.0f / total;
        }
        // m_shares is otherwise never read, so this keeps the band sums from being dropped.
        benchmark::DoNotOptimize(m_shares);
        return m_spectrum;
    }

private:
    int m_n, m_m;
    bool m_real;
    std::vector<double> m_taper;
    double m_gain = 1.0;
    std::vector<float> m_window;
    float* m_in = nullptr;
    fftwf_complex* m_cin = nullptr;
    fftwf_complex* m_out = nullptr;
    fftwf_plan m_plan = nullptr;
    std::vector<float> m_spectrum;
    std::vector<std::pair<int, int>> m_bins;
    float m_shares[5] = {};
};

// Frames as the engine produces them: each call brings one step of new samples.
void BM_Frame_Talvimark(benchmark::State& state)
{
    SpectrumAnalyzer a;
    configure(a);
    const int n = a.getWindowLength();
    const int step = a.getStepLength();
    const std::vector<float> signal = makeSignal(n + 64 * step);
    // The analyzer is primed with n - step samples, so each block of step samples below completes
    // one full frame.
    a.addDataSample(QVector<float>(signal.begin(), signal.begin() + n - step));
    std::vector<QVector<float>> blocks;
    // 64 consecutive blocks of step samples each, starting where the priming ended. They are
    // reused in a ring during the timed loop.
    for (int b = 0; b < 64; ++b)
        blocks.emplace_back(signal.begin() + n - step + b * step, signal.begin() + n + b * step);
    size_t b = 0;
    for (auto _ : state) {
        const QVector<float> spectrum = a.addDataSample(blocks[b]);
        benchmark::DoNotOptimize(spectrum.constData());
        b = (b + 1) % blocks.size();
    }
    state.SetItemsProcessed(state.iterations());
}

template <bool RealInput> void BM_Frame_Fftw(benchmark::State& state)
{
    SpectrumAnalyzer ref;
    configure(ref);
    const int n = ref.getWindowLength();
    const int m = ref.getFftSize();
    const int step = ref.getStepLength();
    const std::vector<float> signal = makeSignal(n + 64 * step);
    FftwFrame frame(n, m, RealInput);

    // The peer must compute the same spectrum, or the comparison means nothing.
    const std::vector<float>& peer = frame.run(signal.data());
    const QVector<float> ours = ref.calculateSpectrum(QVector<float>(signal.begin(), signal.begin() + n));
    float worst = 0.0f, peak = 0.0f;
    for (int k = 0; k < ours.size(); ++k) {
        worst = std::max(worst, std::abs(ours[k] - peer[k]));
        peak = std::max(peak, peer[k]);
    }
    // The spectra must agree within 1e-4 of the peer's largest bin, or the benchmark stops with an
    // error.
    if (worst > 1e-4f * peak) {
        state.SkipWithError("FFTW and our spectrum differ");
        return;
    }

    // Ring of the latest samples like the analyzer's buffer: drop one step, append one step.
    std::vector<float> buffer(signal.begin(), signal.begin() + n);
    size_t b = 0;
    for (auto _ : state) {
        // Drop one step from the front and append the next block, keeping n samples. Block 63 ends
        // at n + 64 × step, the signal's end.
        buffer.erase(buffer.begin(), buffer.begin() + step);
        const float* block = signal.data() + n + (b % 64) * step;
        buffer.insert(buffer.end(), block, block + step);
        benchmark::DoNotOptimize(frame.run(buffer.data()).data());
        ++b;
    }
    state.SetItemsProcessed(state.iterations());
}

// The transform alone: our radix-2 against FFTW's complex transform of the same size.
void BM_Transform_Talvimark(benchmark::State& state)
{
    // The size comes from the registration, 1024 below.
    const int m = static_cast<int>(state.range(0));
    Radix2Fft fft(m);
    const std::vector<float> signal = makeSignal(m);
    for (auto _ : state) {
        fft.transformReal(signal.data(), m);
        benchmark::DoNotOptimize(fft.real());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Transform_FftwComplex(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    fftwf_complex* in = fftwf_alloc_complex(m);
    fftwf_complex* out = fftwf_alloc_complex(m);
    fftwf_plan plan = fftwf_plan_dft_1d(m, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<float> signal = makeSignal(m);
    for (auto _ : state) {
        // The real signal is refilled as complex input on each iteration, so the conversion is
        // part of the timed work.
        for (int i = 0; i < m; ++i) {
            in[i][0] = signal[i];
            in[i][1] = 0.0f;
        }
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

// The formula step of one frame (once per frame for all channels): substitution, guard and
// script evaluation of the default "attention" formula; and the guard alone.
void BM_Formula_Attention(benchmark::State& state)
{
    CustomMathAlgorithm a(QStringLiteral("attention"), QStringLiteral("#811fe3"),
                          QStringLiteral("100*beta1/theta1"));
    a.setMinMax(0, 100);
    QVector<QVector<float>> none;
    double beta = 10.0;
    for (auto _ : state) {
        // beta changes by 0.001 on each iteration, so every evaluation substitutes a new value.
        a.setVariableValues({{"beta1", beta}, {"theta1", 40.0}, {"smr1", 3.0}});
        // No spectrum is passed; the result depends only on the variable values set above.
        benchmark::DoNotOptimize(a.processSpectrumData(none, 0.5f));
        beta += 0.001;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Formula_GuardOnly(benchmark::State& state)
{
    // A formula with the numbers already substituted, so only the validation is timed.
    const QString text = QStringLiteral("Math.max(0, 100*12.3456/40.1234) < 50 ? 1 : 0");
    for (auto _ : state)
        benchmark::DoNotOptimize(FormulaValidator::validate(text));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Frame_Talvimark);
// The same template is registered twice under names that printRatio looks up.
BENCHMARK_TEMPLATE(BM_Frame_Fftw, false)->Name("BM_Frame_FftwComplex");
BENCHMARK_TEMPLATE(BM_Frame_Fftw, true)->Name("BM_Frame_FftwRealInput");
BENCHMARK(BM_Transform_Talvimark)->Arg(1024);
BENCHMARK(BM_Transform_FftwComplex)->Arg(1024);
BENCHMARK(BM_Formula_Attention);
BENCHMARK(BM_Formula_GuardOnly);

// Console output as usual, plus the CPU time of each run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // One time per benchmark: the median when repetitions are aggregated, else the run.
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            // A median from repetitions is preferred. A single run's time is kept only while no
            // median for that name has been seen.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Iteration && !medians.count(name))
                times[name] = r.GetAdjustedCPUTime();
        }
        // Medians overwrite any single-run time stored earlier under the same name.
        for (const auto& m : medians)
            times[m.first] = m.second;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

void printRatio(const RatioReporter& r, const std::string& ours, const std::string& peer)
{
    const auto a = r.times.find(ours);
    const auto b = r.times.find(peer);
    // A ratio is printed only when both benchmarks ran without error and the peer's time is
    // positive.
    if (a == r.times.end() || b == r.times.end() || b->second <= 0.0)
        return;
    // Times are per-iteration CPU times in the library's default nanoseconds. 20,000 ns per frame
    // prints 50,000 frames/s, and a ratio of 0.8 means ours takes 80 % of the peer's time.
    std::printf("%-28s / %-28s = %.2f (ours %.0f frames/s)\n", ours.c_str(), peer.c_str(),
                a->second / b->second, 1e9 / a->second);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the script engine of the formula benchmark wants one
    benchmark::Initialize(&argc, argv);
    // Arguments left over after benchmark::Initialize end the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTime ratios (ours / FFTW; below 1 is faster than FFTW):\n");
    // Each name must match the registered name, including any "/1024" argument suffix, or no line
    // is printed.
    printRatio(reporter, "BM_Frame_Talvimark", "BM_Frame_FftwComplex");
    printRatio(reporter, "BM_Frame_Talvimark", "BM_Frame_FftwRealInput");
    printRatio(reporter, "BM_Transform_Talvimark/1024", "BM_Transform_FftwComplex/1024");
    benchmark::Shutdown();
    return 0;
}
