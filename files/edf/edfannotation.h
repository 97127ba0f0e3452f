#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One EDF+ annotation: onset from the file's start and duration in ticks of 100 ns
// (EdfTime::TicksPerSecond); a duration of -1 means "none given".
struct EdfAnnotation
{
    qint64 onset = 0;
    qint64 duration = -1;
    QString text;

    bool operator==(const EdfAnnotation& o) const
    {
        return onset == o.onset && duration == o.duration && text == o.text;
    }
};

// Encoding and decoding of time-stamped annotation lists (TALs):
//   ±onset[\x15duration]\x14text\x14[text\x14...]\x00
class EdfAnnotationCodec
{
public:
    // The time-keeping TAL that opens every record: "+<onset>\x14\x14\x00".
    static QByteArray timeKeepingTal(qint64 recordOnset);
    // One TAL with one text. The text is UTF-8; characters that would break the list (NUL and
    // the separators 0x14/0x15) and control characters other than tab, LF and CR become spaces.
    static QByteArray tal(const EdfAnnotation& annotation);

    struct RecordResult
    {
        bool hasTimeKeeping = false;
        qint64 recordOnset = 0;
        int malformed = 0;  // TALs that could not be decoded and were skipped
        int outOfRange = 0; // TALs skipped for a time beyond EdfTime::MaxSeconds
    };
    // Decodes the annotation bytes of one annotation signal of one record, appending the
    // annotations. With timeKeeping set (the first annotation signal of the record) the first
    // TAL with an empty first text gives the record's onset. Never reads outside [data, data+size).
    static RecordResult decode(const char* data, int size, bool timeKeeping, QVector<EdfAnnotation>* out);
};
