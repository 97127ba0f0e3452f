// CPU cost of the live trace views as a user's window would show them: D views of C channels
// at R Hz, fed every 40 ms like the engine's blocks, drawn on the real screen platform (run it
// under xvfb-run for software rendering). Prints the process's CPU time from /proc/self/stat
// as a share of one core, the frames per second of each view, and how long the settings page
// takes to build and show. Not a test: nothing is asserted.
//
//   bench_traceview [--seconds 60] [--devices 4] [--channels 21] [--rate 250] [--screenshot file.png]
#include "infra/settings/talvimarksettings.h"
#include "ui/settings/propertytabwidget.h"
#include "ui/trace/signalgraphic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// utime + stime of this process in clock ticks (fields 14 and 15 of /proc/self/stat).
double cpuSeconds()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The command name may hold spaces; fields are counted after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

int argument(const QStringList& args, const QString& name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = argument(args, "--seconds", 60);
    const int devices = argument(args, "--devices", 4);
    const int channels = argument(args, "--channels", 21);
    const int rate = argument(args, "--rate", 250);

    // The settings page: built from the metadata and shown.
    {
        TalvimarkSettings settings;
        settings.setAdvancedSettings(true);
        QElapsedTimer t;
        t.start();
        PropertyTabWidget page(&settings);
        page.resize(900, 700);
        page.show();
        app.processEvents();
        std::printf("settings page: built and shown in %.1f ms\n", t.nsecsElapsed() / 1e6);
    }

    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    QStringList names;
    for (int c = 0; c < channels; ++c)
        names << QStringLiteral("Ch%1").arg(c + 1);
    std::vector<SignalGraphic*> views;
    for (int d = 0; d < devices; ++d) {
        auto* view = new SignalGraphic;
        view->setXScale(30);
        view->setYScale(10);
        view->setAntialiasing(true);
        view->setChannels(names);
        view->setSamplingRate(rate);
        grid->addWidget(view, d / 2, d % 2);
        views.push_back(view);
    }
    window.resize(1600, 900);
    window.show();
    std::printf("grid: %.3f px/cm (screen %.1f dpi)\n", views.front()->pixelsPerCentimetre(),
                QGuiApplication::primaryScreen()->physicalDotsPerInch());

    // One block per 40 ms per device, preallocated and refilled: the feeding itself should not
    // be what is measured.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    QVector<QVector<float>> block(channels);
    double owed = 0;
    qint64 sampleIndex = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        owed += rate * 0.040;
        const int n = int(owed);
        owed -= n;
        for (int c = 0; c < channels; ++c) {
            block[c].resize(n);
            for (int i = 0; i < n; ++i)
                block[c][i] =
                    float(40.0 * std::sin(2 * M_PI * (8.0 + c * 0.5) * double(sampleIndex + i) / rate)) +
                    noise(random);
        }
        sampleIndex += n;
        for (SignalGraphic* v : views)
            v->addData(block);
    });
    feed.start(40);

    // Two seconds to settle (first frames, font caches), then the measured span.
    double cpuStart = 0;
    quint64 framesStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(2000, [&] {
        cpuStart = cpuSeconds();
        framesStart = 0;
        for (SignalGraphic* v : views)
            framesStart += v->framesDrawn();
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpu = cpuSeconds() - cpuStart;
            const double elapsed = wall.nsecsElapsed() / 1e9;
            quint64 frames = 0;
            for (SignalGraphic* v : views)
                frames += v->framesDrawn();
            frames -= framesStart;
            std::printf("%d x %d ch x %d Hz: CPU %.2f %% of one core over %.1f s, %.1f frames/s per view\n",
                        devices, channels, rate, 100.0 * cpu / elapsed, elapsed,
                        double(frames) / devices / elapsed);
            const int shot = args.indexOf(QStringLiteral("--screenshot"));
            if (shot >= 0 && shot + 1 < args.size())
                window.grab().save(args.at(shot + 1));
            app.quit();
        });
    });
    return app.exec();
}
