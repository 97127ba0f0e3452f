// The engine's whole per-block path (montage against a reference, default filters, spectra,
// rhythms, both meta indices, the five default custom algorithms, EDF and TMD recording) fed
// directly with blocks of each device's natural size, in the calling thread. Prints how many
// times faster than real time it runs on one core; bench/engine/run_bench.sh sets this beside a
// NumPy/SciPy peer doing the same work in the same run.
//
// The record goes to TALVIMARK_BENCH_DIR when set (default: a temporary folder under /tmp).
#include "bench/engine/benchrig.h"
#include "core/deredocore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <map>
#include <string>

namespace {
QString recordFolder()
{
    return qEnvironmentVariable("TALVIMARK_BENCH_DIR");
}

void BM_EnginePipeline(benchmark::State& state, const BenchDevice& device, bool tmd)
{
    QTemporaryDir dir(recordFolder().isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_engine_XXXXXX")
                                               : recordFolder() + QStringLiteral("/bench_engine_XXXXXX"));
    BenchRig rig(device, dir.path());
    rig.setTmd(tmd);
    if (!rig.start()) {
        state.SkipWithError("the engine did not start the device");
        return;
    }
    // A full spectrum window first, so that every later frame runs the whole analysis.
    for (int i = 0; i < 5 * device.rate / device.block; ++i)
        rig.feed();
    std::int64_t frames = 0;
    for (auto _ : state)
        frames += rig.feed() ? 1 : 0;
    const double samples = double(state.iterations()) * device.block;
    state.SetItemsProcessed(std::int64_t(samples));
    state.counters["x_realtime"] = benchmark::Counter(
        samples / device.rate, benchmark::Counter::kIsRate); // seconds of signal per second
    state.counters["frames"] = double(frames);
    rig.finish();
}

// Keeps each run's times-real-time figure so that main can print the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> realtime;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("x_realtime");
            if (it != r.counters.end())
                realtime[r.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The engine's informational lines would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    // The application's record writes the TMD table; the variant without it shows its share.
    for (bool tmd : {true, false})
        for (const BenchDevice& d : BenchDevice::all())
            benchmark::RegisterBenchmark(
                ((tmd ? "BM_EnginePipeline/" : "BM_EnginePipelineNoTmd/") + d.label.toStdString()).c_str(),
                BM_EnginePipeline, d, tmd)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nWhole engine pipeline with recording, one core (seconds of signal per second):\n");
    for (const auto& [name, x] : reporter.realtime)
        std::printf("  %-34s %10.0f x real time\n", name.c_str(), x);
    benchmark::Shutdown();
    return 0;
}
