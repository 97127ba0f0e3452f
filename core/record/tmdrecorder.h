#pragma once

#include "core/record/recordblock.h"
#include "files/cellnumberformat.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// The TMD index table of a record: TMDWriter lays out the columns and their formats, and each
// block's row is made in the table's text form and appended to the file, in one write per second
// of block time (or per 64 KiB of rows). Streaming the rows keeps memory flat over long records (a
// table held in memory grows by a few hundred cells per block) and leaves a file with every row
// up to the last second before a crash, as the EDF file keeps every record up to it; the file is
// the same as the table's own text save.
class TmdRecorder
{
public:
    TmdRecorder(const QString& path, const QStringList& channels, const QStringList& customNames);
    ~TmdRecorder();
    TmdRecorder(const TmdRecorder&) = delete;
    TmdRecorder& operator=(const TmdRecorder&) = delete;

    // False when there were no channels or the file could not be created.
    bool isValid() const { return m_file.isOpen(); }
    // False only for the row whose write (of the rows gathered up to it) failed; later rows are
    // not written.
    bool addFrame(const RecordBlock& block);
    // Writes the rows gathered so far (a paused record does not wait for its next row); false
    // when that failed.
    bool flush() { return writePending(); }
    // Writes the gathered rows and closes the file; false when a row could not be written. The
    // destructor does the same.
    bool finish();

    static constexpr qint64 kWriteIntervalMs = 1000;
    static constexpr int kMaxPendingBytes = 64 * 1024;
    QString path() const { return m_path; }
    int rowCount() const { return m_rows; }

private:
    // Column indexes, looked up once: per channel the five rhythms, the amplitude and the quality.
    struct ChannelColumns
    {
        int rhythm[6];
        int quality;
    };

    bool writePending();

    QString m_path;
    QStringList m_customNames;
    QFile m_file;
    QByteArray m_separator;
    QVector<CellNumberFormat> m_formats;
    QVector<ChannelColumns> m_channelColumns;
    QVector<int> m_customColumns;
    int m_timestamp = -1;
    int m_meanAmplitude = -1;
    int m_meditation[3] = {-1, -1, -1};    // score, low, top
    int m_concentration[3] = {-1, -1, -1}; // score, low, top
    QVector<double> m_cells;               // one row, reused
    QByteArray m_line;                     // its text, reused
    // The previous row: its values, its text and where each cell's text (with its separator)
    // starts in it, plus the end; empty before the first row.
    QVector<double> m_previousCells;
    QByteArray m_previousLine;
    QVector<int> m_cellStart;
    QVector<int> m_nextCellStart;
    QByteArray m_pending;           // rows not yet written
    qint64 m_firstPendingTime = -1; // block time of the first of them
    int m_rows = 0;
    bool m_failed = false;
};
