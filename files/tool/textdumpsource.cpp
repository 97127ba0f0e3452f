#include "files/tool/textdumpsource.h"

#include "files/textdatafile.h"
#include "files/tool/signalchoice.h"

#include <algorithm>
#include <cmath>

bool TextDumpSource::open(const QString& path, const QStringList& signalArguments, double start, double end,
                          QString* error)
{
    TextDataFile file(path);
    if (!file.openForRead()) {
        *error = QStringLiteral("%1: not a readable text data file").arg(path);
        return false;
    }
    m_rate = file.frequency();
    if (!(m_rate > 0) || !std::isfinite(m_rate)) {
        *error = QStringLiteral("%1: the file gives no sampling rate").arg(path);
        return false;
    }
    QVector<int> chosen;
    if (signalArguments.isEmpty()) {
        for (int c = 0; c < file.channels().size(); ++c)
            chosen << c;
    } else if (!SignalChoice::resolve(signalArguments, file.channels(), &chosen, error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    // Row i lies at i / rate: the first row at or after start, up to the last one before end.
    // The tolerance keeps 0.3 s × 10 Hz (3.0000000000000004) at row 3.
    const double samples = file.sampleCount();
    const auto firstRowAtOrAfter = [&](double seconds) {
        return std::min(samples, std::max(0.0, std::ceil(seconds * m_rate - 1e-9)));
    };
    m_first = int(firstRowAtOrAfter(start));
    const int last = int(end < 0 ? samples : firstRowAtOrAfter(end));
    m_count = std::max(0, last - m_first);
    const QVector<QVector<float>> all = file.readChannelWise(m_first, m_first + int(m_count));
    for (int c : chosen) {
        m_names << file.channels()[c];
        m_columns << all.value(c);
        m_columns.last().resize(int(m_count));
    }
    return true;
}

void TextDumpSource::times(qint64 first, int n, double* out) const
{
    for (int i = 0; i < n; ++i)
        out[i] = double(m_first + first + i) / m_rate;
}

bool TextDumpSource::read(int column, qint64 first, int n, double* out)
{
    const QVector<float>& values = m_columns[column];
    // The reader gives microvolts back with their recorded sign; the file holds them negated.
    for (int i = 0; i < n; ++i)
        out[i] = 0.0 - double(values[int(first) + i]); // 0.0 - x: a stored 0 prints as 0, not -0
    return true;
}
