// Ten seconds of three channels at 250 Hz (the demo's FilteredData answer) written as JSON text:
// through QJsonArray values and QJsonDocument, as answers were built before, and straight to text
// by JsonSampleWriter. Prints both and their ratio.
#include "api/basederedocorenodecommand.h"
#include "api/jsonsamplewriter.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QVector<QVector<float>> eegLike()
{
    QRandomGenerator random(7);
    QVector<QVector<float>> channels(3);
    for (QVector<float>& channel : channels)
        for (int i = 0; i < 2500; ++i)
            channel.append(float(random.bounded(200.0) - 100.0));
    return channels;
}

void BM_QtJson(benchmark::State& state)
{
    const QVector<QVector<float>> samples = eegLike();
    for (auto _ : state) {
        QByteArray text =
            QJsonDocument(BaseDeredoCoreNodeCommand::channelWiseToJson(samples)).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["samples_per_s"] = benchmark::Counter(7500.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SampleWriter(benchmark::State& state)
{
    const QVector<QVector<float>> samples = eegLike();
    for (auto _ : state) {
        QByteArray text;
        text.reserve(7500 * 13 + 16);
        JsonSampleWriter::appendChannelWise(text, samples);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["samples_per_s"] = benchmark::Counter(7500.0, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_QtJson);
BENCHMARK(BM_SampleWriter);
BENCHMARK_MAIN();
