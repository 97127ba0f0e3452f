// Resident growth and CPU time of the custom formula step over many evaluations: the default
// "attention" formula evaluated as the engine does once per spectrum frame, with values that
// change every time (as band shares do). A formula step that keeps anything per evaluation shows
// here as a resident size that climbs with the count; one that keeps nothing stays flat after the
// first evaluations (the script engine's own start-up).
//
// Usage: bench_formula_memory [evaluations]   (default 100000)
#include "dsp/analysis/custommathalgorithm.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {
double residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return -1.0;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000L;

    CustomMathAlgorithm a(QStringLiteral("attention"), QStringLiteral("#811fe3"),
                          QStringLiteral("100*beta1/theta1"));
    a.setMinMax(0, 100);
    QVector<QVector<float>> none;
    QMap<QString, double> values{
        {QStringLiteral("beta1"), 10.0}, {QStringLiteral("theta1"), 40.0}, {QStringLiteral("smr1"), 3.0}};
    double sum = 0.0;
    auto run = [&](long n, long offset) {
        for (long i = 0; i < n; ++i) {
            // Every evaluation sees other values, as every spectrum frame does.
            values[QStringLiteral("beta1")] = 10.0 + 1e-3 * double(offset + i);
            a.setVariableValues(values);
            sum += a.processSpectrumData(none, 0.5f);
        }
    };
    // The script engine's start-up and first allocations are not growth.
    const long warmUp = std::min(1000L, count);
    run(warmUp, 0);
    const double before = residentKiB();
    const double cpu0 = cpuSeconds();
    run(count, warmUp);
    const double cpu = cpuSeconds() - cpu0;
    const double after = residentKiB();
    std::printf("formula \"100*beta1/theta1\", %ld evaluations after %ld of warm-up\n", count, warmUp);
    std::printf("  resident before %.0f KiB, after %.0f KiB, growth %.0f KiB (%.2f bytes per evaluation)\n",
                before, after, after - before, (after - before) * 1024.0 / double(count));
    std::printf("  CPU time %.2f us per evaluation%s\n", cpu * 1e6 / double(count),
                a.lastError().isEmpty() ? "" : " (the formula failed!)");
    std::printf("  (checksum %.3f)\n", sum);
    return a.lastError().isEmpty() ? 0 : 1;
}
