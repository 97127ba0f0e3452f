/*
 * Adapts an EDF/BDF reader to the dump interface. open() reads the file, picks signals that share
 * one samples-per-record count, derives the rate and turns the time range into runs: stretches of
 * output rows that map to consecutive samples in the file. times() and read() locate a row's run
 * by binary search and then walk the runs forward, so any window of rows is served without holding
 * the selection in memory. Rows number the selected samples from 0 across all records, in file
 * order.
 */
#include "files/tool/edfdumpsource.h"

#include "files/tool/signalchoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Seconds -> ticks, saturating: a range far beyond any file simply selects everything or nothing.
qint64 toTicks(double seconds)
{
    // The cut at 9.0e18 lies below the qint64 limit of about 9.22e18, so the cast at the end never
    // overflows.
    const double ticks = std::round(seconds * double(EdfTime::TicksPerSecond));
    if (ticks >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (ticks <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    return qint64(ticks);
}

// Number of samples of a record (samplesPerRecord samples over durationTicks) that lie before
// `offset` ticks from the record's start: the first k with k × duration / spr >= offset. Exact in
// 128-bit integers, so that --start 0.5 includes the sample at exactly 0.5 s.
qint64 samplesBefore(qint64 offset, qint64 durationTicks, int samplesPerRecord)
{
    // Offsets before the record select it from its first sample, and offsets past its end select
    // nothing after it.
    if (offset <= 0)
        return 0;
    if (offset >= durationTicks)
        return samplesPerRecord;
    // Ceiling division: for a 256-sample record with an offset of exactly half its duration, the
    // result is 128, so sample 128 (at 0.5 s) is the first one included; any offset just past the
    // half gives 129.
    const __int128 scaled = __int128(offset) * samplesPerRecord;
    return qint64((scaled + durationTicks - 1) / durationTicks);
}

// Differences of times that a hostile header can put anywhere in the 64-bit range.
qint64 saturatingDifference(qint64 a, qint64 b)
{
    qint64 d = 0;
    // On overflow the result is pinned to the side of the true difference, which samplesBefore
    // then treats as all or nothing.
    if (__builtin_sub_overflow(a, b, &d))
        return a > b ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return d;
}

} // namespace

bool EdfDumpSource::open(const QString& path, const QStringList& signalArguments, double start, double end,
                         QString* error)
{
    QString why;
    if (!m_file.open(path, &why)) {
        *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    // The reader's warnings come first; chooseSignals may add the ones for signals left out.
    m_warnings = m_file.warnings();
    const EdfHeader& h = m_file.header();
    // A zero duration would divide by zero in the rate and in samplesBefore.
    if (h.recordDurationTicks <= 0) {
        *error = QStringLiteral("%1: the data record duration is 0, so the samples have no times").arg(path);
        return false;
    }
    // chooseSignals writes its message without the path, so the path is prefixed here.
    if (!chooseSignals(signalArguments, error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    // E.g. 256 samples in a 1 s record give 256 Hz; in a 2 s record they give 128 Hz.
    m_rate = double(m_samplesPerRecord) * EdfTime::TicksPerSecond / double(h.recordDurationTicks);
    selectRange(start, end);
    return true;
}

bool EdfDumpSource::chooseSignals(const QStringList& signalArguments, QString* error)
{
    const QVector<EdfSignalHeader>& list = m_file.header().signalList;
    // The rate is shown with up to ten significant digits, for the messages only.
    const auto rateText = [&](int s) {
        return QString::number(double(list[s].samplesPerRecord) * EdfTime::TicksPerSecond /
                                   double(m_file.header().recordDurationTicks),
                               'g', 10);
    };
    if (signalArguments.isEmpty()) {
        const QVector<int>& data = m_file.dataSignals();
        if (data.isEmpty()) {
            *error = QStringLiteral("no data signals");
            return false;
        }
        QStringList left;
        for (int s : data) {
            // The first data signal sets the rate; signals with another samples-per-record count
            // are left out and listed with their rates.
            if (list[s].samplesPerRecord == list[data.first()].samplesPerRecord)
                m_signals.append(s);
            else
                left << QStringLiteral("%1 (%2 Hz)").arg(list[s].label, rateText(s));
        }
        if (!left.isEmpty())
            m_warnings << QStringLiteral("signals at another rate left out: %1; choose them with --signals")
                              .arg(left.join(QStringLiteral(", ")));
    } else {
        QStringList labels;
        for (const EdfSignalHeader& s : list)
            labels << s.label;
        // On failure SignalChoice's error is passed on as it is.
        if (!SignalChoice::resolve(signalArguments, labels, &m_signals, error))
            return false;
        // An annotation signal holds no samples and is refused by its number from 1 and its label.
        for (int s : m_signals)
            if (list[s].isAnnotation) {
                *error = QStringLiteral("signal %1 (%2) holds annotations, not samples")
                             .arg(s + 1)
                             .arg(list[s].label);
                return false;
            }
        // Every chosen signal must have the first one's samples-per-record count, since all
        // columns share one row index.
        for (int s : m_signals)
            if (list[s].samplesPerRecord != list[m_signals.first()].samplesPerRecord) {
                *error =
                    QStringLiteral("the chosen signals have different rates (%1: %2 Hz, %3: %4 Hz); dump "
                                   "one rate at a time")
                        .arg(list[m_signals.first()].label, rateText(m_signals.first()), list[s].label,
                             rateText(s));
                return false;
            }
    }
    m_samplesPerRecord = list[m_signals.first()].samplesPerRecord;
    for (int s : m_signals)
        m_names << list[s].label;
    return true;
}

void EdfDumpSource::selectRange(double start, double end)
{
    const qint64 duration = m_file.header().recordDurationTicks;
    const qint64 from = toTicks(start);
    // A negative end means no upper limit; the largest tick count lets every record count in full.
    const qint64 to = end < 0 ? std::numeric_limits<qint64>::max() : toTicks(end);
    const int spr = m_samplesPerRecord;
    m_runs.clear();
    m_count = 0;
    // Record by record, so that each record is placed at its own start time (EDF+D) and a file
    // whose records are out of order still gives every sample in range, in file order.
    for (qint64 r = 0; r < m_file.recordCount(); ++r) {
        const qint64 onset = m_file.recordOnset(r);
        // first and last are sample positions within record r: from the first sample at or after
        // `from` up to before `to`, e.g. start 0.5 s, no end, onset 0, 256 samples per 1 s record
        // gives 128 and 256, so 128 rows.
        const qint64 first = samplesBefore(saturatingDifference(from, onset), duration, spr);
        const qint64 last = samplesBefore(saturatingDifference(to, onset), duration, spr);
        if (last <= first)
            continue;
        // The sample's index in the whole signal, counted over records in file order.
        const qint64 sample = r * spr + first;
        // The run grows when this record's samples directly follow it, as with two neighbouring
        // records taken in full; otherwise a new run starts at output row m_count.
        if (!m_runs.isEmpty() && m_runs.last().sample + m_runs.last().count == sample)
            m_runs.last().count += last - first;
        else
            m_runs.append(Run{m_count, sample, last - first});
        m_count += last - first;
    }
}

int EdfDumpSource::runOfRow(qint64 row) const
{
    // upper_bound finds the first run starting after the row, so one step back is the run holding
    // it.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                        [](qint64 r, const Run& run) { return r < run.row; });
    return int(after - m_runs.begin()) - 1;
}

void EdfDumpSource::times(qint64 first, int n, double* out) const
{
    const double recordSeconds = double(m_file.header().recordDurationTicks) / EdfTime::TicksPerSecond;
    int run = runOfRow(first);
    for (int i = 0; i < n; ++i) {
        const qint64 row = first + i;
        // Rows are consecutive, so the run only ever moves forward.
        while (run + 1 < m_runs.size() && m_runs[run + 1].row <= row)
            ++run;
        // E.g. sample 300 at 256 samples per 1 s record lies in record 1 at position 44, and its
        // time is record 1's onset plus 44/256 s.
        const qint64 sample = m_runs[run].sample + (row - m_runs[run].row);
        const qint64 record = sample / m_samplesPerRecord;
        out[i] = double(m_file.recordOnset(record)) / EdfTime::TicksPerSecond +
                 double(sample % m_samplesPerRecord) * recordSeconds / m_samplesPerRecord;
    }
}

bool EdfDumpSource::read(int column, qint64 first, int n, double* out)
{
    int run = runOfRow(first);
    // Each pass reads the part of one run that the request covers and then moves to the next run;
    // rows past the last run leave n above zero, and the call returns false.
    while (n > 0 && run >= 0 && run < m_runs.size()) {
        const Run& r = m_runs[run];
        const qint64 offset = first - r.row;
        const int take = int(std::min<qint64>(n, r.count - offset));
        // Physical values as the file holds them (sign +1): no negation here.
        if (!m_file.readPhysical(m_signals[column], r.sample + offset, take, out, 1.0))
            return false;
        out += take;
        first += take;
        n -= take;
        ++run;
    }
    return n == 0;
}
