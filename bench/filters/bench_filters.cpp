// The engine's default per-channel chain (Butterworth high-pass 2 Hz and low-pass 40 Hz, both
// fourth order, high-pass first, and a 50 Hz notch, at 250 Hz) as a FilterChain, against a
// minimal hand-written loop over the very same biquad coefficients in the same (double)
// precision: the practical limit for this chain.
// Prints samples per second of both and their ratio, per block size.
#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/filterchain.h"
#include "dsp/filters/notchfilter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr float kRate = 250.0f;
// A long stretch of noise fed block after block, so that the filters see a live signal (a
// repeated constant block would let the high-pass state decay into denormal numbers).
constexpr std::size_t kInput = 1 << 16;

FilterChain::Settings engineChain()
{
    FilterChain::Settings s;
    s.sampleRate = kRate;
    s.highPassHz = 2.0f;
    s.lowPassHz = 40.0f;
    s.notchHz = 50.0f;
    s.notchWidth = 1.0f;
    s.order = FilterChain::Order::HighPassFirst;
    return s;
}

// One biquad as plain numbers, with the stage gain folded into the last section of its stage.
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

std::vector<Biquad> flatten(const FilterChain& chain)
{
    std::vector<Biquad> out;
    auto addStage = [&out](const IIRFilter* stage) {
        for (int i = 0; i < stage->sectionCount(); ++i) {
            const auto& b = stage->section(i)->numeratorD();
            const auto& a = stage->section(i)->denominatorD();
            const double g = i + 1 == stage->sectionCount() ? stage->gainD() : 1.0;
            out.push_back({b[0] * g, b[1] * g, b[2] * g, a[1], a[2]});
        }
    };
    addStage(static_cast<const ButterworthFilter*>(chain.filter(0))->secondStage());
    addStage(static_cast<const ButterworthFilter*>(chain.filter(1))->firstStage());
    const IIRFilter* notch = static_cast<const NotchFilter*>(chain.filter(2))->biquad();
    const auto& b = notch->numeratorD();
    const auto& a = notch->denominatorD();
    out.push_back({b[0], b[1], b[2], a[1], a[2]});
    return out;
}

void handLoop(std::vector<Biquad>& sections, float* data, int n)
{
    for (Biquad& s : sections) {
        double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
        for (int i = 0; i < n; ++i) {
            const double x = data[i];
            const double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            data[i] = float(y);
        }
        s.x1 = x1;
        s.x2 = x2;
        s.y1 = y1;
        s.y2 = y2;
    }
}

std::vector<float> noise(int n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

void BM_EngineChain(benchmark::State& state)
{
    const int block = int(state.range(0));
    FilterChain chain(engineChain());
    const std::vector<float> input = noise(kInput);
    std::vector<float> data(block);
    std::size_t pos = 0;
    for (auto _ : state) {
        std::copy(input.begin() + pos, input.begin() + pos + block, data.begin());
        pos = (pos + block) % (kInput - 256);
        chain.process(data.data(), block);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

void BM_HandWrittenBiquads(benchmark::State& state)
{
    const int block = int(state.range(0));
    const FilterChain chain(engineChain());
    std::vector<Biquad> sections = flatten(chain);
    const std::vector<float> input = noise(kInput);
    std::vector<float> data(block);
    std::size_t pos = 0;
    for (auto _ : state) {
        std::copy(input.begin() + pos, input.begin() + pos + block, data.begin());
        pos = (pos + block) % (kInput - 256);
        handLoop(sections, data.data(), block);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

BENCHMARK(BM_EngineChain)->Arg(1)->Arg(7)->Arg(32)->Arg(256);
BENCHMARK(BM_HandWrittenBiquads)->Arg(1)->Arg(7)->Arg(32)->Arg(256);

// Remembers each run's samples per second so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nEngine chain vs hand-written biquads (samples per second, one channel):\n");
    for (const char* block : {"1", "7", "32", "256"}) {
        const double ours = reporter.rates["BM_EngineChain/" + std::string(block)];
        const double limit = reporter.rates["BM_HandWrittenBiquads/" + std::string(block)];
        if (ours > 0 && limit > 0)
            std::printf("  block %4s: %8.1f M/s vs %8.1f M/s  ratio %.2f\n", block, ours / 1e6, limit / 1e6,
                        ours / limit);
    }
    benchmark::Shutdown();
    return 0;
}
