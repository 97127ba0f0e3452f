// Latency from a block's arrival to the engine's newDeredoDataResult, with the engine in a worker
// thread of its own, recording, and the block delivered as a device delivers it: the device
// object (in the engine's thread) emits dataReady at the device's own pace, and the engine takes
// it through its queued connection. Prints the median, 99th percentile and maximum.
//
// Usage: bench_engine_latency [8ch_125Hz|21ch_250Hz|1ch_1000Hz] [blocks] [--no-tmd]
//        (default 21ch_250Hz 1500, TMD on)
// The record goes to TALVIMARK_BENCH_DIR when set (default: a temporary folder under /tmp).
#include "bench/engine/benchrig.h"
#include "core/deredocore.h"
#include "devices/abstractdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QStringList args = app.arguments().mid(1);
    const bool tmd = !args.removeAll(QStringLiteral("--no-tmd"));
    const QString label = args.value(0, QStringLiteral("21ch_250Hz"));
    const int blocks = std::max(10, args.value(1, QStringLiteral("1500")).toInt());
    BenchDevice device;
    for (const BenchDevice& d : BenchDevice::all())
        if (d.label == label)
            device = d;
    if (device.rate == 0) {
        std::fprintf(stderr, "unknown device %s\n", qPrintable(label));
        return 2;
    }

    const QString base = qEnvironmentVariable("TALVIMARK_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(base + QStringLiteral("/bench_latency_XXXXXX"));
    BenchRig rig(device, dir.path());
    rig.setTmd(tmd);
    QThread worker;
    worker.start();
    QObject context; // lives in the worker: what runs there is posted to it
    context.moveToThread(&worker);

    bool started = false;
    QMetaObject::invokeMethod(
        &context, [&] { started = rig.start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "the engine did not start the device\n");
        worker.quit();
        worker.wait();
        return 1;
    }

    std::vector<double> latencies; // microseconds, written and read in the worker until it ends
    latencies.reserve(std::size_t(blocks));
    Clock::time_point sent;
    bool measuring = false;
    QTimer* timer = nullptr;
    const int intervalMs = 1000 * device.block / device.rate;

    QMetaObject::invokeMethod(
        &context,
        [&] {
            DeredoCore* engine = rig.engine();
            AbstractDevice* dev = engine->currentDevice();
            QObject::connect(
                engine, &DeredoCore::newDeredoDataResult, &context,
                [&](const DeredoDataResult&) {
                    if (!measuring)
                        return;
                    latencies.push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                    if (int(latencies.size()) >= blocks) {
                        timer->stop();
                        worker.quit();
                    }
                },
                Qt::DirectConnection);
            // Five seconds of signal at once, so that the spectra and indices run in full.
            for (int i = 0; i < 5 * device.rate / device.block; ++i)
                engine->addDataChannelWise(rig.nextBlock());
            timer = new QTimer(&context);
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(std::max(1, intervalMs));
            QObject::connect(timer, &QTimer::timeout, &context, [&, dev] {
                measuring = true;
                sent = Clock::now();
                dev->emitSample(rig.nextBlock());
            });
            timer->start();
        },
        Qt::BlockingQueuedConnection);
    worker.wait();

    // The measurement ended the worker's loop; the engine's objects belong to the worker, so the
    // loop runs once more for the clean-up.
    worker.start();
    QMetaObject::invokeMethod(
        &context, [&] { rig.finish(); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();

    double mean = 0;
    for (double v : latencies)
        mean += v / double(latencies.size());
    std::printf("Latency, block arrival (device dataReady) to newDeredoDataResult, %s, %d blocks of %d "
                "samples every %d ms, engine in its own thread, recording EDF%s to %s:\n",
                qPrintable(device.label), int(latencies.size()), device.block, intervalMs,
                tmd ? " and TMD" : "", qPrintable(base));
    std::printf("  median %8.1f us\n  p99    %8.1f us\n  max    %8.1f us\n  mean   %8.1f us\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99), percentile(latencies, 1.0), mean);
    return 0;
}
