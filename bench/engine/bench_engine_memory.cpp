// Resident size of four engines, each in its own thread on its own generator-like feed and
// recording (EDF and TMD), over a simulated hour run as fast as the engines go. Prints the
// resident size (from /proc/self/statm) once every engine has fed one simulated minute (they wait
// for each other there), at checkpoints of the slowest engine after it, and at the end, when all
// have fed the whole time and their records are still open; and the growth after the first minute.
//
// Usage: bench_engine_memory [minutes] [--no-tmd]   (default 60, TMD on)
// The records go to TALVIMARK_BENCH_DIR when set (default: a temporary folder under /tmp).
#include "bench/engine/benchrig.h"
#include "core/deredocore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {
double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return -1.0;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One engine and its feed, run in a thread of its own.
struct Slot
{
    std::unique_ptr<BenchRig> rig;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> context;
    std::atomic<int> seconds{0}; // simulated seconds fed so far
    std::atomic<bool> failed{false};
};

// Every feed waits here after its first simulated minute until the resident size has been read,
// so that the reading finds all four engines at the same point.
std::atomic<bool> firstMinuteRead{false};

void runSlot(Slot& slot, int totalSeconds)
{
    if (!slot.rig->start()) {
        slot.failed = true;
        slot.seconds = totalSeconds;
        return;
    }
    const BenchDevice& d = slot.rig->device();
    qint64 samples = 0;
    for (int s = 1; s <= totalSeconds; ++s) {
        for (; samples < qint64(s) * d.rate; samples += d.block)
            slot.rig->feed();
        // Queued work of the engine's own objects (none is expected on this path) still runs.
        QCoreApplication::processEvents();
        slot.seconds = s;
        while (s == 60 && !firstMinuteRead)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
    const int minutes = std::max(2, args.value(0, QStringLiteral("60")).toInt());
    const int total = minutes * 60;
    const QString base = qEnvironmentVariable("TALVIMARK_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(base + QStringLiteral("/bench_memory_XXXXXX"));

    const QList<BenchDevice> devices{BenchDevice::headset8(), BenchDevice::cap21(), BenchDevice::ecg1(),
                                     BenchDevice::cap21()};
    std::vector<std::unique_ptr<Slot>> engines;
    for (int i = 0; i < devices.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->rig.reset(new BenchRig(devices[i], dir.filePath(QStringLiteral("engine%1").arg(i + 1)), i + 1));
        slot->rig->setTmd(tmd);
        slot->thread.reset(new QThread);
        slot->context.reset(new QObject);
        slot->context->moveToThread(slot->thread.get());
        slot->thread->start();
        engines.push_back(std::move(slot));
    }
    const double before = residentMiB();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto& slot : engines) {
        Slot* s = slot.get();
        QMetaObject::invokeMethod(
            s->context.get(), [s, total] { runSlot(*s, total); }, Qt::QueuedConnection);
    }

    auto slowest = [&engines] {
        int m = 1 << 30;
        for (auto& s : engines)
            m = std::min(m, s->seconds.load());
        return m;
    };
    std::printf("Four engines (8ch 125 Hz, 21ch 250 Hz, 1ch 1000 Hz, 21ch 250 Hz), each recording EDF%s, "
                "%d simulated minutes\n",
                tmd ? " and TMD" : "", minutes);
    std::printf("  before start  %8.1f MiB\n", before);
    double atMinute = -1.0;
    double peak = 0.0;
    int nextReport = 60;
    while (slowest() < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int done = slowest();
        const double rss = residentMiB();
        peak = std::max(peak, rss);
        if (done >= nextReport) {
            if (atMinute < 0) {
                atMinute = rss;
                firstMinuteRead = true;
            }
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("  %3d min       %8.1f MiB   (%.0f s wall)\n", done / 60, rss, wall);
            std::fflush(stdout);
            nextReport = done < 300 ? 300 : (done / 300 + 1) * 300;
        }
    }
    // Every feed has ended; the resident size before the records are closed and the engines go.
    const double atEnd = residentMiB();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (auto& slot : engines) {
        BenchRig* rig = slot->rig.get();
        QMetaObject::invokeMethod(
            slot->context.get(), [rig] { rig->finish(); }, Qt::BlockingQueuedConnection);
        slot->thread->quit();
        slot->thread->wait();
    }
    bool failed = false;
    for (auto& slot : engines)
        failed = failed || slot->failed;
    if (failed) {
        std::fprintf(stderr, "an engine did not start its device\n");
        return 1;
    }
    std::printf("  end           %8.1f MiB   (%.0f s wall, %.0f x real time per engine)\n", atEnd, wall,
                total / wall);
    std::printf("  peak          %8.1f MiB\n", std::max(peak, atEnd));
    std::printf("Growth after the first minute: %+.1f MiB (%+.1f %%), %.2f MiB per simulated minute\n",
                atEnd - atMinute, 100.0 * (atEnd - atMinute) / atMinute, (atEnd - atMinute) / (minutes - 1));
    return 0;
}
