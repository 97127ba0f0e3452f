// Reading a whole EDF/BDF recording into floats with EDFReader (open, annotations, every
// channel's samples negated into per-channel float arrays), beside reading the same file's
// bytes raw from the page cache, the practical limit. The file is given by the environment
// variable TALVIMARK_BENCH_FILE (run_bench.sh makes a one-hour 21-channel 250 Hz BDF+ file).
#include "files/edfreader.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString benchFile()
{
    const char* path = std::getenv("TALVIMARK_BENCH_FILE");
    return path ? QString::fromLocal8Bit(path) : QString();
}

void BM_RawRead(benchmark::State& state)
{
    const QString path = benchFile();
    const qint64 size = QFile(path).size();
    std::vector<char> buffer(4 * 1024 * 1024);
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("cannot open the bench file");
            return;
        }
        qint64 total = 0;
        for (;;) {
            const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
            if (n <= 0)
                break;
            total += n;
        }
        benchmark::DoNotOptimize(buffer.data());
        if (total != size)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_EDFReaderFloats(benchmark::State& state)
{
    const QString path = benchFile();
    const qint64 size = QFile(path).size();
    std::vector<std::vector<float>> channels;
    std::vector<float*> outs;
    for (auto _ : state) {
        EDFReader reader(path);
        if (!reader.open()) {
            state.SkipWithError("cannot open the bench file");
            return;
        }
        const qint64 n = reader.lengthSamples();
        channels.resize(size_t(reader.channelAmount()));
        outs.clear();
        for (auto& c : channels) {
            c.resize(size_t(n));
            outs.push_back(c.data());
        }
        if (reader.getBlockDataFloat(0, n, outs.data()) != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(channels.back().data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EDFReaderFloats)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (benchFile().isEmpty() || !QFile::exists(benchFile())) {
        std::fprintf(stderr, "set TALVIMARK_BENCH_FILE to an EDF/BDF file (see bench/files/run_bench.sh)\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
