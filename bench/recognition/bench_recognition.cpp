// Training of two mental states of 60 s each (the whole run: two replays of the training files,
// FastICA, features, the fold models and the final model, the validation replay) at 8 channels x
// 125 Hz and 21 channels x 250 Hz, and the live classification of one 50 ms block (the
// generator's block period). Printed at the end: training seconds per second of training data,
// and classification time per block as a share of the block period (aim: under 1 %).
#include "core/recognition/learningcsm.h"
#include "core/sources/offlinedatasource.h"
#include "dsp/recognition/liverecognizer.h"
#include "dsp/recognition/portalpreprocessor.h"
#include "dsp/recognition/portalprocessor.h"
#include "files/edfwriter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// Each of the two training states is recorded for this long, so one training run covers 2 * 60 =
// 120 s of data; BM_Training reports that as data_s and main divides by it.
constexpr double kSeconds = 60.0;
// The live block length: int(0.05 * 125) = 6 samples at 125 Hz and int(0.05 * 250) = 12 at 250 Hz.
// The Collector divides the measured time per block by this to get a share of the block period.
constexpr double kBlockSeconds = 0.05;

// One benchmarked layout. nameOf turns it into the key that links the training results, the models
// and the printed lines.
struct Shape
{
    int channels;
    int rate;
};

// Each channel is a sine of amplitude 20 at hz with its own random phase, plus Gaussian noise of
// deviation 8. For example, 60 s at 125 Hz gives 7500 samples per channel. Every call advances
// gen, so successive calls on one generator give different signals.
QVector<QVector<float>> makeSignal(const Shape& s, double seconds, double hz, std::mt19937& gen)
{
    std::normal_distribution<double> noise(0, 8);
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    const int n = int(seconds * s.rate);
    QVector<QVector<float>> out(s.channels, QVector<float>(n));
    for (int c = 0; c < s.channels; ++c) {
        const double p = phase(gen);
        for (int i = 0; i < n; ++i)
            out[c][i] = float(20 * std::sin(2 * M_PI * hz * i / s.rate + p) + noise(gen));
    }
    return out;
}

QStringList writeStates(const QString& folder, const Shape& s)
{
    // A fixed seed makes the files the same on every run. State 1 is a 10 Hz signal and state 2 a
    // 22 Hz signal, so the two states differ in frequency.
    std::mt19937 gen(1);
    QStringList files;
    for (int state = 1; state <= 2; ++state) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1.edf").arg(state));
        EDFWriter writer(path, s.channels, s.rate, {});
        writer.open();
        writer.writeData(makeSignal(s, kSeconds, state == 1 ? 10 : 22, gen));
        writer.close();
        files << path;
    }
    return files;
}

// These are filled while the benchmarks run and are keyed by nameOf: the reporter stores timings
// here, and g_models carries the model from BM_Training to BM_ClassifyBlock of the same shape.
std::map<std::string, double> g_trainSeconds;
std::map<std::string, double> g_blockShare;
std::map<std::string, std::shared_ptr<const RecognitionModel>> g_models;

// For example, Shape{8, 125} gives "8ch x 125 Hz". The same text follows the first '/' of the
// registered benchmark names, which is how the Collector finds it again.
std::string nameOf(const Shape& s)
{
    return std::to_string(s.channels) + "ch x " + std::to_string(s.rate) + " Hz";
}

// Returns the trained model (accepted or not).
std::shared_ptr<const RecognitionModel> trainOnce(const QStringList& files, const Shape& s)
{
    // Every call builds a fresh processor, preprocessor and pair of sources, so no iteration
    // reuses state from the one before.
    PortalProcessor processor(2, 0.5, 10, 0.7, s.channels);
    PortalPreprocessor preprocessor(1.0f, 45.0f, PortalPreprocessor::CanyonKnn);
    OfflineDataSource training(s.rate, 0.1, OfflineDataSource::EdfFiles);
    OfflineDataSource validation(s.rate, 0.1, OfflineDataSource::EdfFiles);
    // The same two files feed both the training and the validation source; the two differ only in
    // the loadFiles flag.
    training.loadFiles(files, true);
    validation.loadFiles(files, false);
    LearningCSM learning(&preprocessor, &processor, &training, &validation);
    learning.setStates({1, 2});
    learning.configure(2, 2.0, 0.5, true, false);
    // When the start is refused, the null model stored for this shape makes BM_ClassifyBlock skip
    // with an error.
    if (!learning.start())
        return nullptr;
    // The model is read only after processor.wait() returns, so the measured time covers the whole
    // run and not just its start.
    processor.wait();
    return learning.model();
}

void BM_Training(benchmark::State& state, Shape s)
{
    QTemporaryDir dir;
    const QStringList files = writeStates(dir.path(), s);
    for (auto _ : state) {
        auto model = trainOnce(files, s);
        benchmark::DoNotOptimize(model);
        // Each iteration overwrites the entry, so the classification benchmark uses the model from
        // the last training iteration.
        g_models[nameOf(s)] = model;
    }
    // The real time of one iteration is one whole training run.
    state.counters["data_s"] = 2 * kSeconds;
}

void BM_ClassifyBlock(benchmark::State& state, Shape s)
{
    // operator[] inserts a null entry when Training of this shape did not run (for example, when
    // filtered out on the command line). The check below catches that case.
    auto model = g_models[nameOf(s)];
    if (!model) {
        state.SkipWithError("no trained model");
        return;
    }
    LiveRecognizer live;
    live.setModel(model, 0.5);
    std::mt19937 gen(9);
    const QVector<QVector<float>> data = makeSignal(s, 20, 10, gen);
    // At 250 Hz, 20 s is 5000 samples, which makes 416 whole blocks of 12; the loop condition
    // drops the last 8 samples because they do not fill a block.
    const int block = int(kBlockSeconds * s.rate);
    QVector<QVector<QVector<float>>> blocks;
    for (int from = 0; from + block <= data.first().size(); from += block) {
        QVector<QVector<float>> b(s.channels);
        for (int c = 0; c < s.channels; ++c)
            b[c] = data[c].mid(from, block);
        blocks.append(b);
    }
    // Cycling through the blocks in order feeds the recognizer a continuous signal. After the last
    // block it wraps to the first.
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(live.addBlock(blocks[k]));
        k = (k + 1) % blocks.size();
    }
}

// The console output is printed unchanged, then each run's time is filed by shape. The shape is
// the text between the first '/' and the next one, because the library may append parts such as
// "/iterations:2/real_time".
class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            const auto at = name.find('/');
            std::string shape = at == std::string::npos ? name : name.substr(at + 1);
            shape = shape.substr(0, shape.find('/'));
            // Training runs are in milliseconds, so dividing by 1e3 gives seconds. ClassifyBlock
            // runs are in nanoseconds: for example, 25,000 ns * 1e-9 / 0.05 s = 0.0005, printed
            // later as 0.05 %.
            if (name.rfind("Training", 0) == 0)
                g_trainSeconds[shape] = r.GetAdjustedRealTime() / 1e3; // ms -> s
            else if (name.rfind("ClassifyBlock", 0) == 0)
                g_blockShare[shape] = r.GetAdjustedRealTime() * 1e-9 / kBlockSeconds; // ns -> share
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // Each shape registers Training before ClassifyBlock, and the benchmarks run in registration
    // order, so the model is in g_models when its classification runs.
    for (const Shape s : {Shape{8, 125}, Shape{21, 250}}) {
        // Two iterations of real (wall) time, because one iteration is a whole training run,
        // including the time spent in processor.wait().
        benchmark::RegisterBenchmark(("Training/" + nameOf(s)).c_str(), BM_Training, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ClassifyBlock/" + nameOf(s)).c_str(), BM_ClassifyBlock, s)
            ->Unit(benchmark::kNanosecond);
    }
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // For example, 3 s of training gives 3 / 120 = 0.025 s per second of data.
    std::printf("\nTraining, two states of %.0f s each:\n", kSeconds);
    for (const auto& [shape, s] : g_trainSeconds)
        std::printf("  %-16s %7.3f s  (%.4f s per second of data)\n", shape.c_str(), s, s / (2 * kSeconds));
    std::printf("Live classification per %.0f ms block (a window every 0.5 s), share of the block period:\n",
                kBlockSeconds * 1000);
    // Only one block in ten completes a window; that block carries (almost) the whole cost.
    const double blocksPerWindow = 0.5 / kBlockSeconds;
    // blocksPerWindow is 0.5 / 0.05 = 10, so an average share of 0.05 % becomes about 0.5 % for
    // the block that completes a window.
    for (const auto& [shape, share] : g_blockShare)
        std::printf(
            "  %-16s %7.4f %% on average, at most about %.4f %% for the block that completes a window\n",
            shape.c_str(), share * 100, share * blocksPerWindow * 100);
    return 0;
}
