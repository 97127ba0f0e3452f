#include "core/record/tmdrecorder.h"

#include "core/record/tablecelltext.h"
#include "files/numerictablecsv.h"
#include "files/tmdwriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <utility>

TmdRecorder::TmdRecorder(const QString& path, const QStringList& channels, const QStringList& customNames)
    : m_path(path), m_customNames(customNames), m_file(path)
{
    TMDWriter layout;
    layout.init(channels, customNames, true);
    const NumericTableCSV* table = layout.table();
    if (!table)
        return;
    m_separator = table->separator().toUtf8();
    for (int c = 0; c < table->headerCount(); ++c)
        m_formats << table->cellFormat(c);
    static const char* const rhythms[] = {"alpha_", "beta_", "gamma_", "delta_", "theta_", "spectrum_power_"};
    for (const QString& name : channels) {
        ChannelColumns cc;
        for (int k = 0; k < 6; ++k)
            cc.rhythm[k] = table->columnIndex(QLatin1String(rhythms[k]) + name);
        cc.quality = table->columnIndex(QStringLiteral("Q_") + name);
        m_channelColumns << cc;
    }
    m_timestamp = table->columnIndex(QStringLiteral("timestamp"));
    m_meanAmplitude = table->columnIndex(QStringLiteral("spectrum_power"));
    const char* const indexColumns[] = {"", "_thr_min", "_thr_max"};
    for (int k = 0; k < 3; ++k) {
        m_meditation[k] = table->columnIndex(QStringLiteral("meditation") + QLatin1String(indexColumns[k]));
        m_concentration[k] =
            table->columnIndex(QStringLiteral("concentration") + QLatin1String(indexColumns[k]));
    }
    for (const QString& name : customNames)
        m_customColumns << table->columnIndex(name);
    m_cells.resize(table->headerCount());
    m_previousCells.resize(m_cells.size());

    QDir().mkpath(QFileInfo(path).absolutePath());
    // Unbuffered: the rows are gathered here and go to the file in one write each time.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qDebug() << "TmdRecorder: cannot open" << path << m_file.errorString();
        return;
    }
    QByteArray header;
    for (const QString& h : table->headers())
        header += h.toUtf8() + m_separator;
    header += '\n';
    if (m_file.write(header) != header.size() || !m_file.flush()) {
        qDebug() << "TmdRecorder: cannot write" << path << m_file.errorString();
        m_failed = true;
    }
}

TmdRecorder::~TmdRecorder()
{
    finish();
}

bool TmdRecorder::addFrame(const RecordBlock& b)
{
    if (!m_file.isOpen() || m_failed)
        return true;
    // A cell left unset is written as 0, as the table writes a missing cell.
    std::fill(m_cells.begin(), m_cells.end(), 0.0);
    auto set = [this](int column, double value) {
        if (column >= 0)
            m_cells[column] = value;
    };
    set(m_timestamp, double(b.time)); // exact: ms since the epoch stay below 2^53
    double amplitudeSum = 0.0;
    int amplitudes = 0;
    for (int c = 0; c < m_channelColumns.size(); ++c) {
        const ChannelColumns& cc = m_channelColumns.at(c);
        const StandartRhythmSample r = b.rhythms.value(c);
        const float values[6] = {r.alpha, r.beta, r.gamma, r.delta, r.theta, r.amplitude};
        for (int k = 0; k < 6; ++k)
            set(cc.rhythm[k], double(values[k]));
        set(cc.quality, b.quality.value(c));
        if (c < b.rhythms.size()) {
            amplitudeSum += double(r.amplitude);
            ++amplitudes;
        }
    }
    set(m_meanAmplitude, amplitudes > 0 ? amplitudeSum / amplitudes : 0.0);
    if (b.meditationPresent) {
        set(m_meditation[0], double(b.meditation.smoothed));
        set(m_meditation[1], double(b.meditation.low));
        set(m_meditation[2], double(b.meditation.top));
    }
    if (b.concentrationPresent) {
        set(m_concentration[0], double(b.concentration.smoothed));
        set(m_concentration[1], double(b.concentration.low));
        set(m_concentration[2], double(b.concentration.top));
    }
    for (int i = 0; i < m_customColumns.size(); ++i)
        set(m_customColumns.at(i), b.customValues.value(m_customNames.at(i)));

    // Most cells keep their value from one block to the next (rhythms, indices and custom values
    // change once per spectrum frame, every tenth block or so; the timestamp every block): their
    // text is copied from the previous row, in runs, and only changed cells are formatted. A cell's
    // text depends on its value's bits and format alone.
    m_line.clear();
    const int cells = m_cells.size();
    const bool havePrevious = m_cellStart.size() == cells + 1 && m_previousCells.size() == cells;
    m_nextCellStart.resize(cells + 1);
    const double* cur = m_cells.constData();
    const double* prev = m_previousCells.constData();
    const int* start = m_cellStart.constData();
    int* next = m_nextCellStart.data();
    int c = 0;
    while (c < cells) {
        // The run of unchanged cells from c: one piece of the previous row's text.
        int d = c;
        if (havePrevious)
            while (d < cells && std::memcmp(cur + d, prev + d, sizeof(double)) == 0)
                ++d;
        if (d > c) {
            const int shift = m_line.size() - start[c];
            for (int j = c; j < d; ++j)
                next[j] = start[j] + shift;
            m_line.append(m_previousLine.constData() + start[c], start[d] - start[c]);
            c = d;
            if (c == cells)
                break;
        }
        next[c] = m_line.size();
        TableCellText::append(m_line, cur[c], m_formats.at(c));
        m_line += m_separator;
        ++c;
    }
    next[cells] = m_line.size();
    m_line += '\n';
    m_pending += m_line;
    ++m_rows;
    // The rows reach the file once a second of block time (what a kill may lose, as with the EDF
    // file's records) or when they fill the pending buffer, not one write per block.
    if (m_firstPendingTime < 0)
        m_firstPendingTime = b.time;
    if ((b.time - m_firstPendingTime >= kWriteIntervalMs || m_pending.size() >= kMaxPendingBytes) &&
        !writePending()) {
        std::swap(m_line, m_previousLine);
        std::swap(m_cellStart, m_nextCellStart);
        std::swap(m_cells, m_previousCells);
        return false;
    }
    std::swap(m_line, m_previousLine);
    std::swap(m_cellStart, m_nextCellStart);
    std::swap(m_cells, m_previousCells);
    return true;
}

bool TmdRecorder::writePending()
{
    m_firstPendingTime = -1;
    if (m_pending.isEmpty() || m_failed)
        return !m_failed;
    const bool ok = m_file.write(m_pending) == m_pending.size();
    m_pending.clear(); // keeps its capacity
    if (!ok) {
        qDebug() << "TmdRecorder: cannot append to" << m_path << m_file.errorString();
        m_failed = true;
    }
    return ok;
}

bool TmdRecorder::finish()
{
    if (m_file.isOpen())
        writePending();
    m_file.close();
    return !m_failed;
}
