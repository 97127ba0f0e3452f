#pragma once

#include <QList>
#include <QString>

#include <functional>

// Measures how many devices streaming 21 channels this computer can carry, for machines the
// benchmark tables do not know. Each workload is one unit of the application's own work: what it
// does for one such device during one second of signal (the engine pipeline, the trace drawing).
// The model plugs those in; the built-in filter workload stands in until it does.
//
// A run takes at most the given budget (a fraction of a second) and its result is cached in a
// file together with the application version and the workload names, so later starts of the same
// version read the figure instead of measuring again.
class MachineBenchmark
{
public:
    using Workload = std::function<void()>;
    // Monotonic nanoseconds; replaceable so that tests can drive time themselves.
    using Clock = std::function<qint64()>;

    struct Result
    {
        bool valid = false;
        bool fromCache = false;
        // Seconds of machine time for one device-second, all workloads together.
        double secondsPerDevice = 0.0;
        // Devices the machine carries within CpuShare of one core.
        int devices = 0;
    };

    // Part of one core the measured work may take; the rest is left to the GUI, the Bluetooth
    // stack and the system.
    static constexpr double CpuShare = 0.5;
    static constexpr int MaxDevices = 1000;

    MachineBenchmark(const QString& cacheFile, const QString& version);

    void addWorkload(const QString& name, Workload workload);
    void setClock(Clock clock);

    // The cached figure when it matches this version and these workloads, else a new measurement
    // (stored in the cache file). Invalid when no workload was added.
    Result run(int budgetMs = 300);
    // A new measurement, ignoring and not touching the cache.
    Result measure(int budgetMs = 300) const;

    static int devicesFor(double secondsPerDevice);
    // One device-second of 21 channels at 250 Hz through a cascade of second-order filter
    // sections: a stand-in for the engine's per-sample work.
    static Workload builtinFilterWorkload();

private:
    Result readCache() const;
    bool writeCache(const Result& result) const;
    QStringList workloadNames() const;

    struct Entry
    {
        QString name;
        Workload workload;
    };

    QString m_cacheFile;
    QString m_version;
    QList<Entry> m_workloads;
    Clock m_clock;
};
