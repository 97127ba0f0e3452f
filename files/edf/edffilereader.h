#pragma once

#include "files/edf/edfannotation.h"
#include "files/edf/edfheader.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads EDF, EDF+C/D, BDF and BDF+C/D files: the header, every annotation of every annotation
// signal and record, the record start times, and samples of any signal at its own rate.
//
// The number of usable records comes from the file size as well as the header: a count of -1
// (a file still being written or left by a crash), a short file, a partial last record and a
// file longer than declared are all read, each with a warning. Nothing is allocated in
// proportion to a header number without first checking it against the file size.
class EdfFileReader
{
public:
    EdfFileReader() = default;
    EdfFileReader(const EdfFileReader&) = delete;
    EdfFileReader& operator=(const EdfFileReader&) = delete;

    bool open(const QString& path, QString* error);
    // Reads from an already open device of the given size (the fuzzer and tests use a buffer).
    bool open(QIODevice* device, qint64 size, QString* error);
    void close();
    bool isOpen() const { return m_device != nullptr; }

    const EdfHeader& header() const { return m_header; }
    QStringList warnings() const { return m_warnings; }
    qint64 recordCount() const { return m_records; }
    // records × record duration, in ticks; never beyond EdfTime::MaxTicks (records that would end
    // later are not read).
    qint64 durationTicks() const { return m_records * m_header.recordDurationTicks; }
    // Start of record r in ticks from the header's start time: from its time-keeping annotation
    // in EDF+D files; in EDF+C files the first record's time-keeping onset (a start that is not
    // on a whole second) + r × duration; r × duration in plain EDF/BDF.
    qint64 recordOnset(qint64 record) const;
    // Sorted by onset (ties keep file order).
    const QVector<EdfAnnotation>& annotations() const { return m_annotations; }
    // Indexes of the signalIndexes that are not annotation signalIndexes, in file order.
    const QVector<int>& dataSignals() const { return m_dataSignals; }
    qint64 samplesInSignal(int signal) const;

    // Physical values of one signal, samples [start, start + count) at the signal's own rate,
    // each multiplied by sign (the application reads EDF data negated). False when the range
    // lies outside the data or the file cannot be read.
    bool readPhysical(int signal, qint64 start, qint64 count, double* out, double sign = 1.0);
    bool readPhysical(int signal, qint64 start, qint64 count, float* out, float sign = 1.0f);
    // Several signalIndexes of the same samples-per-record at once (one pass over the records):
    // out[i] receives count values of signalIndexes[i].
    bool readPhysicalBlock(const QVector<int>& signalIndexes, qint64 start, qint64 count, float* const* out,
                           float sign = 1.0f);
    QString errorString() const { return m_error; }

private:
    bool readHeaderAndAnnotations(QString* error);
    void limitRecordsToTimeRange();
    template <typename T>
    bool readSignals(const QVector<int>& signalIndexes, qint64 start, qint64 count, T* const* out, T sign);

    QScopedPointer<QFile> m_ownedFile;
    QIODevice* m_device = nullptr;
    qint64 m_size = 0;
    EdfHeader m_header;
    QStringList m_warnings;
    qint64 m_records = 0;
    QVector<EdfAnnotation> m_annotations;
    QVector<qint64> m_recordOnsets; // only for EDF+D files
    qint64 m_firstOnset = 0;        // time-keeping onset of the first record (EDF+/BDF+)
    QVector<int> m_dataSignals;
    QByteArray m_buffer; // reused chunk of records
    QString m_error;
};
