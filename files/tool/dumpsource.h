#pragma once

#include <QString>
#include <QStringList>

// The samples `talvimark-file dump` prints: a set of columns at one rate, each row with its time
// in file time (seconds from the file's start date-time, gaps included). Sources read on demand
// in pieces, so a dump of a long recording never holds the whole range in memory.
class DumpSource
{
public:
    virtual ~DumpSource() = default;

    virtual QStringList names() const = 0;
    virtual double rate() const = 0;
    // Number of rows in the chosen time range.
    virtual qint64 count() const = 0;
    // File times of rows [first, first + n).
    virtual void times(qint64 first, int n, double* out) const = 0;
    // Values of one column for rows [first, first + n); false when the file cannot be read.
    virtual bool read(int column, qint64 first, int n, double* out) = 0;
};
