#pragma once

#include <QString>
#include <QVector>

class EDFReader;

// The samples of an open EDF/BDF file as floats, served by position.
//
// A file that fits within the memory limit (channels x samples x 4 bytes) is read whole once.
// A larger one is never loaded whole: a window of at most the limit holds the samples from the
// last requested position on, and is refilled from the reader when a request runs past it. The
// replay position moves forward and wraps to 0, so each refill serves many ticks.
class EdfSampleWindow
{
public:
    // About 1 GiB of floats; above it the file is read piecewise.
    static constexpr qint64 kDefaultMemoryLimitBytes = qint64(1) << 30;
    // Piecewise reading refills this much of the file at a time (or less, under the limit).
    static constexpr double kRefillSeconds = 10.0;

    // Reads the whole file or its first window. False (with errorString()) when it cannot be
    // read; the window is then empty. A piecewise window keeps reading through the reader, which
    // must stay open; a file read whole no longer needs it.
    bool load(EDFReader* reader, qint64 memoryLimitBytes);
    void clear();

    bool isPiecewise() const { return m_piecewise; }
    int windowSamples() const { return m_window; }
    QString errorString() const { return m_error; }

    // Copies samples [from, from + n) of every channel into block[c][offset ...]. The range must
    // lie within the file. False when the file cannot be read there.
    bool copy(qint64 from, int n, QVector<QVector<float>>& block, int offset);

private:
    bool fill(qint64 from);

    EDFReader* m_reader = nullptr;
    QVector<QVector<float>> m_samples; // one vector per channel, m_window samples long at most
    qint64 m_length = 0;               // samples per channel in the file
    qint64 m_start = 0;                // file position of m_samples[c][0]
    int m_filled = 0;                  // valid samples per channel from m_start
    int m_window = 0;                  // capacity per channel
    bool m_piecewise = false;
    QString m_error;
};
