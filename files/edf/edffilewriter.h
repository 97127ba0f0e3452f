#pragma once

#include "files/edf/edfannotation.h"
#include "files/edf/edfheader.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVector>

// Writes an EDF+C or BDF+C file record by record.
//
// Crash safety: every record is written with one write call, then the header's record count is
// updated in place and the file is flushed to the operating system, so a process that dies at
// any moment leaves a file whose header counts exactly the complete records on disk (apart from
// the instant between those two writes, which readers of ours tolerate as "longer than
// declared"). With syncEachRecord the data are also forced to the disk.
//
// Annotations: each record carries the time-keeping TAL and as many queued annotations as fit
// in its annotation signal; the rest move on to the next records (onsets are absolute, so the
// record that carries them does not matter). At close, what is still queued goes into the free
// space of records already written; when that is not enough, the file is rewritten once with a
// larger annotation signal (and replaces the old one atomically). An annotation too long for
// any record is refused at once, never cut.
class EdfFileWriter
{
public:
    EdfFileWriter() = default;
    ~EdfFileWriter();
    EdfFileWriter(const EdfFileWriter&) = delete;
    EdfFileWriter& operator=(const EdfFileWriter&) = delete;

    // dataSignals: label, dimension, ranges, prefilter and samples per record of each data
    // signal (the annotation signal is appended here). annotationBytes is the room for TALs in
    // each record (rounded up to whole samples).
    bool open(const QString& path, bool bdf, const QVector<EdfSignalHeader>& dataSignals,
              qint64 recordDurationTicks, int annotationBytes, const QDateTime& start, QString* error);
    bool isOpen() const { return m_file.isOpen(); }
    void setSyncEachRecord(bool on) { m_sync = on; }

    // Header texts; each rewrites the header at once so that the file stays truthful.
    void setPatientField(const QString& field);
    void setRecordingField(const QString& field);
    // Whole seconds; before 1985 the format's earliest date is written instead.
    void setStartDateTime(const QDateTime& start);
    const EdfHeader& header() const { return m_header; }

    // One record: the physical values of every data signal, signal after signal, each with its
    // samplesPerRecord values. Values are rounded to the digital grid and clipped.
    // On a failed or short write (full disk, file-size limit, I/O error) the file is cut back to
    // the last complete record with a true record count, the result is false (errorString says
    // why), and every later record is refused: the file stays as it was at the failure.
    bool writeRecord(const double* physical);
    bool hasFailed() const { return m_failed; }
    qint64 recordsWritten() const { return m_records; }
    qint64 recordDurationTicks() const { return m_header.recordDurationTicks; }

    // Queues an annotation; false (with errorString) when its TAL can never fit in a record.
    bool addAnnotation(const EdfAnnotation& annotation);
    int pendingAnnotations() const { return m_pending.size(); }
    // True when close() could not store every queued annotation in the records written.
    bool pendingFitWrittenRecords() const;

    // Stores queued annotations, rewrites the header and closes. False on any write failure or
    // when annotations had to be left out (errorString says which).
    bool close();
    QString errorString() const { return m_error; }

    // EDF+ identification fields: subfields joined by single spaces, spaces inside a subfield
    // replaced by '_', an empty subfield written as "X".
    static QString patientField(const QString& code, const QString& sex, const QDate& birthDate,
                                const QString& name, const QString& additional);
    static QString recordingField(const QDate& start, const QString& equipment, const QString& additional);
    static QString plusDate(const QDate& date); // "02-AUG-1999"

private:
    bool writeHeader();
    bool patchPendingIntoRecords();
    bool rewriteWithLargerAnnotationRoom();
    bool updateRecordCount();
    void rollBackTo(qint64 boundary);
    int annotationSignalBytes() const;
    void fail(const QString& message);

    QFile m_file;
    EdfHeader m_header;
    QString m_error;
    QByteArray m_record; // one record, reused
    QVector<EdfAnnotation> m_pending;
    QVector<EdfAnnotation> m_written;  // already in a record; needed if the file must be re-laid
    QVector<quint16> m_annotationUsed; // bytes of annotation area used in each written record
    qint64 m_records = 0;
    int m_annotationOffset = 0; // byte offset of the annotation signal in a record
    int m_dataSignals = 0;
    bool m_sync = false;
    bool m_failed = false; // a write to the file failed
};
