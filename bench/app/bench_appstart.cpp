// Start-up of the application as a user runs it (headless, in a home folder of its own): the
// time from the process start to "Engines ready" (median of several runs) and the resident memory
// once ready with one and with four device slots; beside them the machine measurement the
// equipment check uses (devices of 21 channels this computer carries).
#include "app/model/pipelineworkload.h"
#include "infra/equipment/machinebenchmark.h"
#include "infra/settings/talvimarksettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Outcome of one start: ok is set only once "Engines ready" was seen, readyMs is wall time from
// launch to that line, and rssMb is the resident memory read after a short settle.
struct Run
{
    bool ok = false;
    double readyMs = 0;
    double rssMb = 0;
};

// Reads the VmRSS line, which /proc gives in kB, and divides by 1024: "VmRSS:   204800 kB" yields
// 200.0. Yields 0 when the file cannot be opened or has no such line.
double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

Run startOnce(int slots, int port)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("xdata"));
    {
        TalvimarkSettings settings(data + QStringLiteral("/TalvimarkPro/Settings.xml"));
        settings.setAllowMultipleDevices(slots > 1);
        settings.setMultipleDevices(slots);
        settings.setLastVersion(QStringLiteral("1.9.16"));
        settings.save();
    }
    // HOME and the XDG folders point into the temporary folder, so each run starts from these
    // settings alone and leaves nothing behind.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("xconfig")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), dir.filePath(QStringLiteral("xdocs")));
    QProcess app;
    app.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    // The WebSocket port is the HTTP port plus 100, so the one-slot and four-slot runs each get
    // their own pair.
    app.start(QStringLiteral(TALVIMARK_BIN_DIR "/talvimarkpro"),
              {QStringLiteral("--headless"), QStringLiteral("--simulate-ble"), QStringLiteral("--http-port"),
               QString::number(port), QStringLiteral("--ws-port"), QString::number(port + 100)});
    Run run;
    QByteArray out;
    // Output is gathered across reads because the marker may arrive split. If twenty seconds pass
    // with no output, the loop ends and ok stays false.
    while (app.waitForReadyRead(20000)) {
        out += app.readAllStandardOutput();
        if (out.contains("Engines ready")) {
            run.readyMs = clock.nsecsElapsed() / 1e6;
            QThread::msleep(500); // let the engines settle before the memory is read
            run.rssMb = residentMb(app.processId());
            run.ok = true;
            break;
        }
    }
    // The application is stopped after every run, whether it succeeded or not, so the next run
    // starts a fresh process.
    app.terminate();
    app.waitForFinished(20000);
    return run;
}

// For an even count this takes the upper middle value: {1,2,3,4} gives 3. An empty list gives 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from atoi, which is raised to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTextStream out(stdout);

    QVector<double> ready;
    QVector<double> memory1, memory4;
    for (int i = 0; i < runs; ++i) {
        // Both slot counts start in each round, but only the one-slot start time feeds the
        // start-up median.
        const Run one = startOnce(1, 24000 + i);
        const Run four = startOnce(4, 24200 + i);
        if (!one.ok || !four.ok) {
            out << "run " << i << " did not reach \"Engines ready\"\n";
            return 1;
        }
        ready << one.readyMs;
        memory1 << one.rssMb;
        memory4 << four.rssMb;
    }
    const double m1 = median(memory1), m4 = median(memory4);
    out << "start-up to engines ready (1 slot, headless): median " << QString::number(median(ready), 'f', 1)
        << " ms over " << runs << " runs\n";
    // Four slots add three beyond the first, hence the division by 3: medians of 120 and 180 MB
    // give 20 MB per slot.
    out << "resident memory after start: 1 slot " << QString::number(m1, 'f', 1) << " MB, 4 slots "
        << QString::number(m4, 'f', 1) << " MB (ratio " << QString::number(m4 / m1, 'f', 2) << ", "
        << QString::number((m4 - m1) / 3.0, 'f', 1) << " MB per further slot)\n";

    QTemporaryDir cache;
    MachineBenchmark benchmark(cache.filePath(QStringLiteral("bench.json")), QStringLiteral("bench"));
    PipelineWorkload pipeline;
    benchmark.addWorkload(QStringLiteral("engine pipeline"), [&pipeline] { pipeline.runOneDeviceSecond(); });
    const MachineBenchmark::Result measured = benchmark.measure();
    // Start-up in milliseconds divided by machine milliseconds per device-second: 1500 ms at 5 ms
    // gives 300.0 device-seconds.
    out << "equipment measurement: " << QString::number(measured.secondsPerDevice * 1000.0, 'f', 2)
        << " ms of machine time per device-second (21 channels at 250 Hz), " << measured.devices
        << " devices carried; start-up is "
        << QString::number(median(ready) / (measured.secondsPerDevice * 1000.0), 'f', 1)
        << " device-seconds of engine work\n";
    return 0;
}
