// Every setting change rewrites the whole settings file on the calling thread (normally the GUI
// thread), and the API describes all settings on request; these measure what that costs.
#include "infra/settings/talvimarksettings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// One change: set, announce, and save the whole XML file atomically.
void BM_ChangeAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    TalvimarkSettings s(dir.filePath(QStringLiteral("Settings.xml")));
    float value = 1;
    for (auto _ : state) {
        value = value > 90 ? 1 : value + 0.5f;
        s.setHPF(value);
    }
}
BENCHMARK(BM_ChangeAndSave);

void BM_ReloadXml(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    TalvimarkSettings s(path);
    s.save();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.reload());
}
BENCHMARK(BM_ReloadXml);

// Creating a settings object and describing all its properties (done once per object).
void BM_CreateAndDescribe(benchmark::State& state)
{
    for (auto _ : state) {
        TalvimarkSettings s;
        benchmark::DoNotOptimize(s.metaDescriptor());
    }
}
BENCHMARK(BM_CreateAndDescribe);

void BM_AllCapabilitiesJson(benchmark::State& state)
{
    TalvimarkSettings s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.getAllCapabilitiesJson(true));
}
BENCHMARK(BM_AllCapabilitiesJson);

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
