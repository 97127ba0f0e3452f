#pragma once

#include "files/tool/dumpsource.h"

#include <QVector>

// Text data files (".tdf") for `talvimark-file dump`: the numbers as the file holds them (our
// recordings store negated microvolts, as in EDF), rows at i / rate seconds.
class TextDumpSource : public DumpSource
{
public:
    // Same arguments as EdfDumpSource::open; every column shares the file's rate.
    bool open(const QString& path, const QStringList& signalArguments, double start, double end,
              QString* error);

    QStringList names() const override { return m_names; }
    double rate() const override { return m_rate; }
    qint64 count() const override { return m_count; }
    void times(qint64 first, int n, double* out) const override;
    bool read(int column, qint64 first, int n, double* out) override;

private:
    QStringList m_names;
    double m_rate = 0;
    int m_first = 0;
    qint64 m_count = 0;
    QVector<QVector<float>> m_columns;
};
