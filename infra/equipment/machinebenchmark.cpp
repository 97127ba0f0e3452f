/*
 * Times caller-supplied workloads to estimate how many devices this machine carries, and caches
 * the figure in a JSON file keyed by version and workload names. run() consults readCache() first
 * and falls back to measure() followed by writeCache(); measure() alone bypasses the cache.
 * Workloads are timed in the order added, against a replaceable nanosecond clock, and their best
 * times are summed into seconds per device, which devicesFor() turns into a device count.
 */
#include "infra/equipment/machinebenchmark.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

MachineBenchmark::MachineBenchmark(const QString& cacheFile, const QString& version)
    : m_cacheFile(cacheFile), m_version(version)
{
    // The timer is held through a shared pointer so every copy of the clock function reads the
    // same started timer.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->nsecsElapsed(); };
}

void MachineBenchmark::addWorkload(const QString& name, Workload workload)
{
    // Empty functions are dropped so each stored entry can be called without a check; the names,
    // in order, become part of the cache key.
    if (workload)
        m_workloads.append(Entry{name, std::move(workload)});
}

void MachineBenchmark::setClock(Clock clock)
{
    // An empty clock is ignored, so m_clock stays callable.
    if (clock)
        m_clock = std::move(clock);
}

QStringList MachineBenchmark::workloadNames() const
{
    QStringList names;
    for (const Entry& entry : m_workloads)
        names.append(entry.name);
    return names;
}

int MachineBenchmark::devicesFor(double secondsPerDevice)
{
    // Zero cost gives MaxDevices; negative cost and NaN, which fails every comparison, give 0.
    if (!(secondsPerDevice > 0.0))
        return secondsPerDevice == 0.0 ? MaxDevices : 0;
    // With 0.012 s per device, 0.5 / 0.012 = 41.67 floors to 41; 0.0001 s would give 5000, capped
    // to 1000.
    const double devices = std::floor(CpuShare / secondsPerDevice);
    return int(std::min(devices, double(MaxDevices)));
}

MachineBenchmark::Result MachineBenchmark::measure(int budgetMs) const
{
    Result result;
    if (m_workloads.isEmpty())
        return result;
    // Budgets below 1 ms become 1 ms, then are split evenly: 300 ms over two workloads gives 150
    // ms each.
    const qint64 budgetNs = qint64(std::max(budgetMs, 1)) * 1000000;
    const qint64 perWorkloadNs = budgetNs / m_workloads.size();
    double total = 0.0;
    for (const Entry& entry : m_workloads) {
        // The fastest of a few runs: slower ones measure interruptions, not the machine.
        const qint64 start = m_clock();
        qint64 best = std::numeric_limits<qint64>::max();
        int runs = 0;
        do {
            const qint64 before = m_clock();
            entry.workload();
            const qint64 took = m_clock() - before;
            best = std::min(best, took);
            ++runs;
        } while (runs < 5 && m_clock() - start < perWorkloadNs);
        // Negative differences from a replaced clock count as zero.
        total += double(std::max<qint64>(best, 0)) / 1e9;
    }
    result.valid = true;
    result.secondsPerDevice = total;
    result.devices = devicesFor(total);
    return result;
}

MachineBenchmark::Result MachineBenchmark::readCache() const
{
    Result result;
    QFile file(m_cacheFile);
    if (m_cacheFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return result;
    // At most 64 KiB is read; text that is not a JSON object gives an empty object, which fails
    // the checks below.
    const QJsonObject o = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    QStringList names;
    for (const QJsonValue& v : o.value(QStringLiteral("workloads")).toArray())
        names.append(v.toString());
    const QJsonValue seconds = o.value(QStringLiteral("secondsPerDevice"));
    // The cache counts only when the version matches, the workload names match in the same order,
    // and the seconds are a non-negative number; anything else leads run() to measure again.
    if (o.value(QStringLiteral("version")).toString() != m_version || names != workloadNames() ||
        !seconds.isDouble() || seconds.toDouble() < 0.0)
        return result;
    result.valid = true;
    result.fromCache = true;
    result.secondsPerDevice = seconds.toDouble();
    // The stored device count is not read back but recomputed, so changes to CpuShare or
    // MaxDevices apply to cached figures too.
    result.devices = devicesFor(result.secondsPerDevice);
    return result;
}

bool MachineBenchmark::writeCache(const Result& result) const
{
    if (m_cacheFile.isEmpty())
        return false;
    // A folder that cannot be created shows up as the open failing below.
    QDir().mkpath(QFileInfo(m_cacheFile).absolutePath());
    QJsonObject o;
    o.insert(QStringLiteral("version"), m_version);
    o.insert(QStringLiteral("workloads"), QJsonArray::fromStringList(workloadNames()));
    o.insert(QStringLiteral("secondsPerDevice"), result.secondsPerDevice);
    o.insert(QStringLiteral("devices"), result.devices);
    // QSaveFile writes to a temporary file and replaces the cache only on commit(), so an
    // interrupted write leaves the previous file in place.
    QSaveFile file(m_cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(o).toJson());
    return file.commit();
}

MachineBenchmark::Result MachineBenchmark::run(int budgetMs)
{
    // With no workloads the cache is neither read nor written.
    if (m_workloads.isEmpty())
        return Result();
    const Result cached = readCache();
    if (cached.valid)
        return cached;
    const Result measured = measure(budgetMs);
    // A cache that cannot be written only costs a new measurement at the next start.
    writeCache(measured);
    return measured;
}

MachineBenchmark::Workload MachineBenchmark::builtinFilterWorkload()
{
    constexpr int channels = 21;
    constexpr int samples = 250;
    constexpr int sections = 6; // band-pass and notch orders the engine typically runs
    struct State
    {
        std::vector<float> input;
        std::vector<std::array<double, 2>> delay;
        volatile double sink = 0.0;
    };
    // The state is shared by every copy of the returned function, so delay lines carry over
    // between calls as a running filter's would.
    auto state = std::make_shared<State>();
    state->input.resize(samples);
    for (int i = 0; i < samples; ++i)
        state->input[i] = float(50.0 * std::sin(2.0 * M_PI * 10.0 * i / samples));
    state->delay.assign(channels * sections, {0.0, 0.0});
    return [state] {
        // A low-pass section (Butterworth, fc = 0.1 fs); the coefficients only need to be stable.
        const double b0 = 0.0675, b1 = 0.1349, b2 = 0.0675, a1 = -1.1430, a2 = 0.4128;
        double acc = 0.0;
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < samples; ++i) {
                // Each channel adds its index as an offset, so the channels do not see identical
                // input.
                double x = state->input[i] + c;
                for (int s = 0; s < sections; ++s) {
                    std::array<double, 2>& z = state->delay[c * sections + s];
                    // One second-order section in transposed direct form II: z holds two delayed
                    // partial sums, and the output feeds the next section, giving 21 x 250 x 6 =
                    // 31500 section updates per call.
                    const double y = b0 * x + z[0];
                    z[0] = b1 * x - a1 * y + z[1];
                    z[1] = b2 * x - a2 * y;
                    x = y;
                }
                acc += x;
            }
        }
        // Writing the sum to a volatile member keeps the compiler from discarding the loops as
        // work without effect.
        state->sink = state->sink + acc;
    };
}
