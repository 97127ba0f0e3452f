// CPU cost of the whole main window as the application runs it: D engines, each in a thread of
// its own with the signal generator of C channels at R Hz, their data views on the device page,
// drawn on the real screen platform (run it under xvfb-run for software rendering). After a
// warm-up it measures for the given time and prints the process's CPU time (all threads, and the
// GUI thread alone) from /proc as a share of one core, and the trace views' frames per second.
// Not a test: nothing is asserted.
//
//   bench_window [--seconds 60] [--devices 4] [--channels 21] [--rate 250] [--warmup 5]
#include "app/window/devicedatapanel.h"
#include "app/window/pagedevice.h"
#include "app/window/talvimarkmainwindow.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"
#include "ui/trace/signalgraphic.h"
#include "ui/trace/signalviewerwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

namespace {

// utime + stime in seconds from a /proc stat file (fields 14 and 15).
double cpuSeconds(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The command name may hold spaces; fields are counted after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double processCpu()
{
    return cpuSeconds(QStringLiteral("/proc/self/stat"));
}

// The GUI thread is the process's first thread: its task id is the process id.
double guiThreadCpu()
{
    return cpuSeconds(QStringLiteral("/proc/self/task/%1/stat").arg(getpid()));
}

int argument(const QStringList& args, const QString& name, int fallback)
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

quint64 frames(PageDevice* page)
{
    quint64 total = 0;
    for (DeviceDataPanel* panel : page->dataPanels())
        total += panel->signalViewer()->graphic()->framesDrawn();
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = qMax(1, argument(args, "--seconds", 60));
    const int devices = qBound(1, argument(args, "--devices", 4), 4);
    const int channels = qBound(1, argument(args, "--channels", 21), 64);
    const int rate = qBound(125, argument(args, "--rate", 250), 1000);
    const int warmup = qMax(0, argument(args, "--warmup", 5));

    QTemporaryDir dir;
    TalvimarkSettings settings(dir.filePath(QStringLiteral("Settings.xml")));
    settings.setLanguage(BaseTalvimarkSettings::en_US);
    VirtualDevicesSettings generator(dir.filePath(QStringLiteral("VirtualDevices.xml")));
    generator.setIsEnabled(true);
    QStringList names;
    for (int c = 0; c < channels; ++c)
        names << QStringLiteral("Ch%1").arg(c + 1);
    generator.setGeneratorChannelNames(names.join(QLatin1Char(',')));
    generator.setGeneratorSamplingRate(rate);
    generator.setSignalType(GeneratorTypes::DoubleSine);
    generator.setGeneratorAmplitude(40.0f);

    QList<QThread*> threads;
    WindowContext context;
    context.settings = &settings;
    context.virtualDevices = &generator;
    context.embedWebPages = false;
    for (int d = 0; d < devices; ++d) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("C%1").arg(d + 1));
        thread->start();
        auto* engine = new DeredoCore;
        engine->setVirtualDeviceSettings(&generator);
        engine->setEngineName(thread->objectName());
        engine->moveToThread(thread);
        // What the application model does when a device starts: spectra and the two indices.
        QObject::connect(engine, &DeredoCore::deviceStarted, engine, [engine] {
            engine->startSpectrumCalculation(4.0f, 0.2f, 50.0f);
            engine->startMetaIndexMetering(DeredoCore::Meditation, QStringLiteral("Ch1,Ch2"), 10, 30, 0, 45,
                                           5, 80, 2000, 1000, 100, 16, true);
            engine->startMetaIndexMetering(DeredoCore::Concentration, QStringLiteral("Ch3,Ch4"), 10, 30, 0,
                                           45, 5, 80, 2000, 1000, 100, 16, true);
        });
        threads << thread;
        context.engines << engine;
    }
    TalvimarkMainWindow window(context);
    window.resize(1900, 1040);
    window.show();
    wait(500);

    for (DeredoCore* engine : context.engines) {
        QMetaObject::invokeMethod(
            engine,
            [engine] {
                engine->startDeviceSearch();
                for (const DeviceInfo& info : engine->getFoundDevices())
                    if (info.name.contains(QLatin1String("Generator")))
                        engine->startDevice(info, {}, -1);
            },
            Qt::BlockingQueuedConnection);
    }
    // The devices start in their engines' threads; give them a few seconds.
    int started = 0;
    for (int round = 0; round < 100 && started < devices; ++round) {
        wait(100);
        started = 0;
        for (DeredoCore* engine : context.engines)
            started += engine->isDeviceStarted() ? 1 : 0;
    }
    wait(warmup * 1000);
    qint64 samples0 = 0;
    for (DeredoCore* engine : context.engines)
        samples0 += engine->linkStatistics().samplesReceived;

    const quint64 frames0 = frames(window.pageDevice());
    const double cpu0 = processCpu();
    const double gui0 = guiThreadCpu();
    QElapsedTimer wall;
    wall.start();
    wait(seconds * 1000);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = (processCpu() - cpu0) / elapsed * 100.0;
    const double gui = (guiThreadCpu() - gui0) / elapsed * 100.0;
    const double fps = double(frames(window.pageDevice()) - frames0) / elapsed / devices;
    qint64 samples = -samples0;
    for (DeredoCore* engine : context.engines)
        samples += engine->linkStatistics().samplesReceived;

    std::printf("window: %d device(s) running of %d, %d ch x %d Hz, %.1f s measured (after %d s warm-up)\n",
                started, devices, channels, rate, elapsed, warmup);
    std::printf("  process CPU: %.1f %% of one core (all threads: engines, generators, window)\n", cpu);
    std::printf("  GUI thread CPU: %.1f %% of one core\n", gui);
    std::printf("  samples: %.1f per second per device and channel (nominal %d)\n",
                double(samples) / elapsed / devices, rate);
    std::printf("  trace frames: %.1f per second per device\n", fps);

    for (DeredoCore* engine : context.engines)
        QMetaObject::invokeMethod(
            engine, [engine] { engine->stopDevice(); }, Qt::BlockingQueuedConnection);
    window.close();
    for (int d = 0; d < devices; ++d) {
        DeredoCore* engine = context.engines.at(d);
        QMetaObject::invokeMethod(
            engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
        threads.at(d)->quit();
        threads.at(d)->wait();
        delete threads.at(d);
    }
    return started == devices ? 0 : 1;
}
