#pragma once

#include "files/edf/edffilereader.h"
#include "files/tool/dumpsource.h"

#include <QVector>

// EDF/BDF samples for `talvimark-file dump`: the physical values as stored in the file (the
// values every EDF tool shows; our own recordings store the negated microvolts), of signals that
// share one rate, over a range of file time. Each record is placed at its own start time, so the
// gaps of EDF+D files stay gaps and a range never counts them as samples.
class EdfDumpSource : public DumpSource
{
public:
    // signalArguments as given to --signals (empty: every data signal at the rate of the first
    // one, the others named in warnings()). Rows are the samples whose file time t satisfies
    // start <= t < end; end < 0 means up to the end of the data. False with *error on a file
    // that cannot be read, a choice that names an annotation signal or mixes rates.
    bool open(const QString& path, const QStringList& signalArguments, double start, double end,
              QString* error);
    QStringList warnings() const { return m_warnings; }

    QStringList names() const override { return m_names; }
    double rate() const override { return m_rate; }
    qint64 count() const override { return m_count; }
    void times(qint64 first, int n, double* out) const override;
    bool read(int column, qint64 first, int n, double* out) override;

private:
    // Consecutive rows that are consecutive samples of the signals.
    struct Run
    {
        qint64 row = 0;
        qint64 sample = 0;
        qint64 count = 0;
    };

    bool chooseSignals(const QStringList& signalArguments, QString* error);
    void selectRange(double start, double end);
    int runOfRow(qint64 row) const;

    EdfFileReader m_file;
    QStringList m_warnings;
    QVector<int> m_signals;
    QStringList m_names;
    int m_samplesPerRecord = 0;
    double m_rate = 0;
    QVector<Run> m_runs;
    qint64 m_count = 0;
};
