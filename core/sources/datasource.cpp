/*
 * Holds recorded channels with one label per sample and hands them out as stacks. appendLabelled
 * concatenates each file's channels and labels, and startSending rewinds to stack 0. Each Send
 * call cuts stack m_position from every channel with stackStart, emits it with its majority label
 * from stackLabel, and advances. stopTimer is called whenever no further stack can be sent.
 */
#include "core/sources/datasource.h"

#include <QMetaType>

#include <cmath>

// Registered so these types can travel as arguments of queued signals.
DataSource::DataSource(int samplingRate, double stepSeconds, QObject* parent)
    : QThread(parent), m_step(stepSeconds), m_samplingRate(samplingRate)
{
    qRegisterMetaType<QVector<QVector<double>>>("QVector<QVector<double>>");
    qRegisterMetaType<QVector<float>>("QVector<float>");
}

DataSource::~DataSource() = default;

bool DataSource::hasUsableStep() const
{
    // A product of at least 1 makes floor((k + 1) x) - floor(k x) at least 1, so no stack is
    // empty; isfinite rejects an infinite or NaN step.
    return std::isfinite(m_step) && m_samplingRate > 0 && m_step * m_samplingRate >= 1.0;
}

qint64 DataSource::stackStart(qint64 k) const
{
    // The small allowance keeps 0.1 s x 250 Hz x 3 at 75 although the product is a hair off.
    return qint64(std::floor(double(k) * m_step * m_samplingRate + 1e-9));
}

void DataSource::startSending(bool)
{
    if (m_loaded && hasUsableStep())
        m_position = 0;
}

void DataSource::appendLabelled(const QVector<QVector<double>>& channels, float label)
{
    if (channels.isEmpty())
        return;
    // The first file sets the channel count; later files are appended channel by channel to it.
    if (m_data.isEmpty())
        m_data.resize(channels.size());
    for (int c = 0; c < channels.size(); ++c)
        m_data[c] += channels[c];
    // One label per sample of the first channel, appended at the end, so m_labels runs parallel to
    // every channel.
    m_labels.insert(m_labels.size(), channels.first().size(), label);
    m_stackKind = Labelled;
    // An empty file neither loads the source nor unloads it.
    m_loaded = m_loaded || !channels.first().isEmpty();
}

void DataSource::Send()
{
    if (!m_loaded || m_data.isEmpty() || !hasUsableStep()) {
        stopTimer();
        return;
    }
    const qint64 from = stackStart(m_position);
    const qint64 to = stackStart(qint64(m_position) + 1);
    m_stack.resize(m_data.size());
    for (QVector<double>& channel : m_stack)
        channel.clear();
    for (int c = 0; c < m_data.size(); ++c) {
        // A stack ending exactly at the data end is not sent: with 100 samples, step 0.1 s and 250
        // Hz, stack 3 is [75, 100), to equals the size and endOfData is emitted instead.
        if (to >= m_data[c].size()) {
            stopTimer();
            m_position = 0;
            emit endOfData();
            return;
        }
        m_stack[c] = m_data[c].mid(int(from), int(to - from));
    }
    emit receivedNewStack(m_stack, m_stackKind == Unlabelled ? 0 : stackLabel(int(from), int(to)));
    ++m_position;
}

// Example: labels 1, 1, 2, 2, 2 over [0, 5) give totals {1: 2, 2: 3} and the result 2; with totals
// {1: 2, 2: 2} the strict comparison keeps 1.
int DataSource::stackLabel(int from, int to) const
{
    // Labels come in runs (one per file); the label with the most samples wins, the earlier on a
    // tie. A stack spans few runs, so a short list of totals does.
    QVector<QPair<float, int>> totals;
    for (int i = from; i < to && i < m_labels.size();) {
        const float label = m_labels[i];
        int run = i;
        while (run < to && run < m_labels.size() && m_labels[run] == label)
            ++run;
        bool found = false;
        for (auto& t : totals)
            if (t.first == label) {
                t.second += run - i;
                found = true;
            }
        if (!found)
            totals.append({label, run - i});
        i = run;
    }
    int best = -1;
    for (int k = 0; k < totals.size(); ++k)
        if (best < 0 || totals[k].second > totals[best].second)
            best = k;
    // An empty range gives 0; the float label is truncated to int.
    return best < 0 ? 0 : int(totals[best].first);
}
