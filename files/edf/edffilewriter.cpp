/*
 * Writes EDF+ or BDF+ files one data record at a time. open() checks the data signals, appends an
 * annotation signal, lays out the header and records, truncates the file and writes the header.
 * Each writeRecord() encodes one record, writes it, then updates the header's record count in
 * place; on any failure, rollBackTo() cuts the file back to the last complete record. Annotations
 * wait in m_pending, move to m_written once a stored record carries them, and m_annotationUsed
 * keeps the bytes used in each record's annotation area. close() puts leftovers into that free
 * space or rewrites the whole file through a QSaveFile with a larger annotation signal.
 */
#include "files/edf/edffilewriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Trims the text, turns an empty result into "X" and inner spaces into '_', so " a b " becomes
// "a_b" and the subfield never splits the space-separated field.
QString subfield(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("X");
    t.replace(QLatin1Char(' '), QLatin1Char('_'));
    return t;
}

// Largest onset text ("+99999999.9999999") plus its separators and terminator.
constexpr int kTimeKeepingReserve = 21;

} // namespace

// Closes an open writer so queued annotations and the final header are stored; the result of
// close() is dropped here.
EdfFileWriter::~EdfFileWriter()
{
    if (isOpen())
        close();
}

// A valid date always has a month from 1 to 12, so the index is in range; the day is padded to two
// digits and the year to four.
QString EdfFileWriter::plusDate(const QDate& date)
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (!date.isValid())
        return QStringLiteral("X");
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// Subfields come in the order code, sex, birth date, name; the additional subfield is appended
// only when it is not blank, so all-empty input gives "X X X X".
QString EdfFileWriter::patientField(const QString& code, const QString& sex, const QDate& birthDate,
                                    const QString& name, const QString& additional)
{
    QStringList parts{subfield(code), subfield(sex), plusDate(birthDate), subfield(name)};
    if (!additional.trimmed().isEmpty())
        parts << subfield(additional);
    return parts.join(QLatin1Char(' '));
}

// With empty equipment and additional text this gives "Startdate", the date and three "X"
// subfields.
QString EdfFileWriter::recordingField(const QDate& start, const QString& equipment, const QString& additional)
{
    // Startdate, admin code, technician, equipment.
    QStringList parts{QStringLiteral("Startdate"), plusDate(start), QStringLiteral("X"), QStringLiteral("X"),
                      subfield(equipment)};
    if (!additional.trimmed().isEmpty())
        parts << subfield(additional);
    return parts.join(QLatin1Char(' '));
}

// Setting m_failed makes every later writeRecord() return false and makes close() report failure.
void EdfFileWriter::fail(const QString& message)
{
    m_error = message;
    m_failed = true;
}

bool EdfFileWriter::open(const QString& path, bool bdf, const QVector<EdfSignalHeader>& dataSignals,
                         qint64 recordDurationTicks, int annotationBytes, const QDateTime& start,
                         QString* error)
{
    // Refusals set m_error and *error but not m_failed, and leave the file closed, so open() may
    // be tried again.
    auto refuse = [&](const QString& message) {
        m_error = message;
        if (error)
            *error = message;
        return false;
    };
    if (isOpen())
        return refuse(QStringLiteral("writer already open"));
    // The annotation signal is added later and must also fit within MaxSignals, hence ">=".
    if (dataSignals.isEmpty() || dataSignals.size() >= EdfHeader::MaxSignals)
        return refuse(QStringLiteral("bad number of signals: %1").arg(dataSignals.size()));
    // The duration must format to at most 8 characters for its header field.
    if (recordDurationTicks <= 0 || EdfTime::formatSeconds(recordDurationTicks, false).size() > 8)
        return refuse(QStringLiteral("record duration cannot be written in the header"));

    m_header = EdfHeader();
    m_header.bdf = bdf;
    m_header.plus = true;
    m_header.recordDurationTicks = recordDurationTicks;
    // The file is not open yet, so this only stores the start and writes nothing.
    setStartDateTime(start);
    m_header.patient = patientField(QString(), QString(), QDate(), QString(), QString());
    m_header.recording = recordingField(m_header.startDateTime.date(), QString(), QString());

    for (EdfSignalHeader sig : dataSignals) {
        // 2^23 for 24-bit BDF samples and 2^15 for 16-bit EDF samples: digitalMin may reach -lim,
        // digitalMax at most lim - 1.
        const int lim = bdf ? 8388608 : 32768;
        if (sig.digitalMin < -lim || sig.digitalMax >= lim || sig.digitalMin >= sig.digitalMax)
            return refuse(QStringLiteral("signal \"%1\": bad digital range").arg(sig.label));
        // The scaling must follow the physical limits exactly as they appear in the header.
        QByteArray lo, hi;
        if (!EdfHeader::numberField(sig.physicalMin, &lo, false) ||
            !EdfHeader::numberField(sig.physicalMax, &hi, true))
            return refuse(QStringLiteral("signal \"%1\": physical range cannot be written").arg(sig.label));
        // The limits are replaced by the values parsed back from their header text, so the gain
        // and offset used for encoding match what a reader computes from the header.
        sig.physicalMin = lo.toDouble();
        sig.physicalMax = hi.toDouble();
        // Rounding to header text can make both limits equal, which would leave no scaling.
        if (sig.physicalMin == sig.physicalMax)
            return refuse(QStringLiteral("signal \"%1\": empty physical range").arg(sig.label));
        sig.isAnnotation = false;
        m_header.signalList.append(sig);
    }
    const int bps = bdf ? 3 : 2;
    EdfSignalHeader ann;
    ann.label = QLatin1String(bdf ? "BDF Annotations" : "EDF Annotations");
    ann.physicalMin = -1;
    ann.physicalMax = 1;
    ann.digitalMin = bdf ? -8388608 : -32768;
    ann.digitalMax = bdf ? 8388607 : 32767;
    // The area holds at least two reserves of bytes and is rounded up to whole samples: 100 bytes
    // give 50 EDF samples, or (100 + 2) / 3 = 34 BDF samples (102 bytes).
    ann.samplesPerRecord = std::max(1, (std::max(annotationBytes, 2 * kTimeKeepingReserve) + bps - 1) / bps);
    ann.isAnnotation = true;
    m_header.signalList.append(ann);
    m_dataSignals = dataSignals.size();
    QString layoutError;
    if (!m_header.computeLayout(&layoutError))
        return refuse(layoutError);
    // The annotation signal is the last one, so its offset also equals the byte count of all data
    // signals in a record.
    m_annotationOffset = m_header.signalList.last().byteOffsetInRecord;
    m_record = QByteArray(int(m_header.recordBytes), '\0');
    // 256 bytes for the fixed part plus 256 per signal.
    m_header.headerBytes = 256 * (m_header.signalList.size() + 1);

    m_file.setFileName(path);
    // Unbuffered: each write goes straight to the operating system, so nothing completed is
    // held in our memory when the process dies.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return refuse(QStringLiteral("cannot create %1: %2").arg(path, m_file.errorString()));
    // State is reset only after the file opened, so a refused open leaves the previous values
    // untouched.
    m_records = 0;
    m_pending.clear();
    m_written.clear();
    m_annotationUsed.clear();
    m_error.clear();
    m_failed = false;
    // writeHeader() reports through fail(), so m_error already holds the reason; m_failed is reset
    // by the next successful open.
    if (!writeHeader()) {
        m_file.close();
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

bool EdfFileWriter::writeHeader()
{
    // The header is encoded with the current record count, so every rewrite also states how many
    // records are complete.
    const QByteArray h = m_header.encode(m_records);
    const qint64 end = m_file.pos();
    if (!m_file.seek(0) || m_file.write(h) != h.size()) {
        fail(QStringLiteral("cannot write the header: %1").arg(m_file.errorString()));
        return false;
    }
    // The position is restored only when it lies past the header; right after open it sits at the
    // header's end, where the first record must go.
    if (end > h.size() && !m_file.seek(end)) {
        fail(QStringLiteral("cannot seek: %1").arg(m_file.errorString()));
        return false;
    }
    return m_file.flush();
}

bool EdfFileWriter::updateRecordCount()
{
    // Only the record-count field is overwritten, then the position returns to the end of the
    // records.
    const qint64 end = m_file.pos();
    const QByteArray count = EdfHeader::encodeRecordCount(m_records);
    if (!m_file.seek(EdfHeader::RecordCountOffset) || m_file.write(count) != count.size() ||
        !m_file.seek(end)) {
        fail(QStringLiteral("cannot update the record count: %1").arg(m_file.errorString()));
        return false;
    }
    return true;
}

void EdfFileWriter::setPatientField(const QString& field)
{
    m_header.patient = field;
    // Any failure of writeHeader() is recorded through fail() and so blocks later records.
    if (isOpen())
        writeHeader();
}

void EdfFileWriter::setStartDateTime(const QDateTime& start)
{
    // The header holds whole seconds; sub-second parts are not used by this writer.
    QDateTime s = start.isValid() ? start : QDateTime::currentDateTime();
    // Milliseconds are dropped.
    s.setTime(QTime(s.time().hour(), s.time().minute(), s.time().second()));
    if (s.date().year() < 1985) // the format cannot express earlier starts
        s = QDateTime(QDate(1985, 1, 1), QTime(0, 0));
    m_header.startDateTime = s;
    if (isOpen())
        writeHeader();
}

void EdfFileWriter::setRecordingField(const QString& field)
{
    m_header.recording = field;
    if (isOpen())
        writeHeader();
}

int EdfFileWriter::annotationSignalBytes() const
{
    // Bytes of one record's annotation area, including the time-keeping TAL.
    return m_header.signalList.last().samplesPerRecord * m_header.bytesPerSample();
}

bool EdfFileWriter::addAnnotation(const EdfAnnotation& annotation)
{
    if (!isOpen()) {
        fail(QStringLiteral("file not open"));
        return false;
    }
    const QByteArray tal = EdfAnnotationCodec::tal(annotation);
    // The reserve keeps room for the time-keeping TAL in every record, so a TAL larger than the
    // rest can never be placed and is refused.
    if (tal.size() > annotationSignalBytes() - kTimeKeepingReserve) {
        // Refused, not a failure of the file: m_error only.
        m_error =
            (QStringLiteral("annotation of %1 bytes does not fit a record's %2 bytes of annotation room")
                 .arg(tal.size())
                 .arg(annotationSignalBytes() - kTimeKeepingReserve));
        return false;
    }
    m_pending.append(annotation);
    return true;
}

bool EdfFileWriter::writeRecord(const double* physical)
{
    if (!isOpen())
        return false;
    // After a failed write the disk may have room again; a record written then would follow a
    // gap in time that an EDF+C file cannot show.
    if (m_failed)
        return false;
    char* out = m_record.data();
    const bool bdf = m_header.bdf;
    for (int s = 0; s < m_dataSignals; ++s) {
        const EdfSignalHeader& sig = m_header.signalList[s];
        // Digital value = round((physical - offset) / gain), computed with the inverse of the
        // gain.
        const double inv = 1.0 / sig.gain;
        const double dmin = sig.digitalMin;
        const double dmax = sig.digitalMax;
        char* p = out + sig.byteOffsetInRecord;
        for (int i = 0; i < sig.samplesPerRecord; ++i) {
            // NaN fails the comparison and is not above dmax, so it becomes dmin; values below
            // dmin also become dmin, and values above dmax are cut by the next test.
            double d = std::round((*physical++ - sig.offset) * inv);
            if (!(d >= dmin)) // also catches NaN
                d = d > dmax ? dmax : dmin;
            if (d > dmax)
                d = dmax;
            // Stored little-endian in two's complement, low byte first: -1 is written as FF FF in
            // EDF and FF FF FF in BDF.
            const int v = int(d);
            *p++ = char(v & 0xFF);
            *p++ = char((v >> 8) & 0xFF);
            if (bdf)
                *p++ = char((v >> 16) & 0xFF);
        }
    }
    // Annotation area: time-keeping TAL, then queued annotations while they fit.
    const int room = annotationSignalBytes();
    char* a = out + m_annotationOffset;
    // Zeroing removes the previous record's TALs; bytes left unused stay zero as padding.
    std::fill(a, a + room, '\0');
    // Onset of this record relative to the header's start: records already written times the
    // duration.
    const QByteArray tk = EdfAnnotationCodec::timeKeepingTal(m_records * m_header.recordDurationTicks);
    int used = tk.size();
    std::copy(tk.constBegin(), tk.constEnd(), a);
    int taken = 0;
    // Queued annotations are taken in order and packing stops at the first that does not fit, so
    // later ones never pass it.
    while (taken < m_pending.size()) {
        const QByteArray tal = EdfAnnotationCodec::tal(m_pending[taken]);
        if (used + tal.size() > room)
            break;
        std::copy(tal.constBegin(), tal.constEnd(), a + used);
        used += tal.size();
        ++taken;
    }
    // Offset where this record begins, the point rollBackTo() cuts to on failure.
    const qint64 boundary = m_header.headerBytes + m_records * m_header.recordBytes;
    const qint64 written = m_file.write(m_record);
    // A negative result is an error and a smaller one a short write; both roll back.
    if (written != m_record.size()) {
        fail(QStringLiteral("cannot write data record %1 (%2 of %3 bytes written): %4")
                 .arg(m_records + 1)
                 .arg(std::max<qint64>(written, 0))
                 .arg(m_record.size())
                 .arg(written >= 0 ? QStringLiteral("short write") : m_file.errorString()));
        rollBackTo(boundary);
        return false;
    }
    ++m_records;
    // The count is raised only after the whole record is on file, so the header never counts a
    // partial record.
    if (!updateRecordCount()) {
        --m_records;
        rollBackTo(boundary);
        return false;
    }
#ifdef Q_OS_UNIX
    // fdatasync runs after the count update, so a failure must undo both the count and the record.
    if (m_sync && ::fdatasync(m_file.handle()) != 0) {
        fail(QStringLiteral("cannot force data record %1 to the disk: %2")
                 .arg(m_records)
                 .arg(qt_error_string(errno)));
        --m_records;
        rollBackTo(boundary);
        return false;
    }
#endif
    // Only now do the annotations count as stored: after a failure they are still queued, and
    // close() puts them into the records that were written.
    m_written += m_pending.mid(0, taken);
    m_pending.remove(0, taken);
    // The bytes used here are what patchPendingIntoRecords() appends after at close.
    m_annotationUsed.append(quint16(used));
    return true;
}

void EdfFileWriter::rollBackTo(qint64 boundary)
{
    // Cut what reached the file of the failed record and put the header's count back to the
    // records before it, so that every reader sees exactly the complete records. Both only
    // shrink or overwrite the file, which works on a full disk or at a file-size limit.
    QString trouble;
    // m_records already excludes the failed record when this runs, so the restored count and the
    // cut agree.
    if (!m_file.resize(boundary))
        trouble = QStringLiteral("cannot cut the incomplete record: %1").arg(m_file.errorString());
    else if (!m_file.seek(boundary))
        trouble = QStringLiteral("cannot seek to the record boundary: %1").arg(m_file.errorString());
    const QByteArray count = EdfHeader::encodeRecordCount(m_records);
    const qint64 end = m_file.pos();
    if (!m_file.seek(EdfHeader::RecordCountOffset) || m_file.write(count) != count.size() ||
        !m_file.seek(end))
        trouble = QStringLiteral("cannot restore the record count: %1").arg(m_file.errorString());
    // Rollback problems are appended to the message that fail() set, keeping the first cause.
    if (!trouble.isEmpty())
        m_error += QStringLiteral("; ") + trouble;
}

bool EdfFileWriter::pendingFitWrittenRecords() const
{
    const int room = annotationSignalBytes();
    // Placement is simulated on a copy with the same first-fit walk as patchPendingIntoRecords(),
    // whose record index never moves back, so a true result means that walk finds room for each
    // annotation.
    QVector<quint16> used = m_annotationUsed;
    int r = 0;
    for (const EdfAnnotation& an : m_pending) {
        const int size = EdfAnnotationCodec::tal(an).size();
        while (r < used.size() && used[r] + size > room)
            ++r;
        if (r == used.size())
            return false;
        used[r] = quint16(used[r] + size);
    }
    return true;
}

bool EdfFileWriter::patchPendingIntoRecords()
{
    const int room = annotationSignalBytes();
    int r = 0;
    for (const EdfAnnotation& an : qAsConst(m_pending)) {
        const QByteArray tal = EdfAnnotationCodec::tal(an);
        while (r < m_annotationUsed.size() && m_annotationUsed[r] + tal.size() > room)
            ++r;
        if (r == m_annotationUsed.size())
            return false; // checked before: does not happen
        // Example: header 768 bytes, records of 1000 bytes, annotation offset 900, record 2 with
        // 30 bytes used gives 768 + 2000 + 900 + 30 = 3698.
        const qint64 at = m_header.headerBytes + qint64(r) * m_header.recordBytes + m_annotationOffset +
                          m_annotationUsed[r];
        // The TAL lands in that record's zero padding, straight after the TALs already there.
        if (!m_file.seek(at) || m_file.write(tal) != tal.size()) {
            fail(QStringLiteral("cannot store an annotation: %1").arg(m_file.errorString()));
            return false;
        }
        m_annotationUsed[r] = quint16(m_annotationUsed[r] + tal.size());
        m_written.append(an);
    }
    m_pending.clear();
    return true;
}

bool EdfFileWriter::rewriteWithLargerAnnotationRoom()
{
    // Every annotation, stored ones first, is laid out again from the first record.
    QVector<QByteArray> tals;
    for (const EdfAnnotation& a : qAsConst(m_written))
        tals.append(EdfAnnotationCodec::tal(a));
    for (const EdfAnnotation& a : qAsConst(m_pending))
        tals.append(EdfAnnotationCodec::tal(a));
    // Greedy placement in order; assignment[i] = record of annotation i.
    QVector<int> assignment(tals.size());
    // Fills records in order with the given capacity, each starting with its own time-keeping TAL;
    // false when the records run out first.
    auto place = [&](int capacity) {
        qint64 r = 0;
        int used = EdfAnnotationCodec::timeKeepingTal(0).size();
        for (int i = 0; i < tals.size(); ++i) {
            while (used + tals[i].size() > capacity) {
                if (++r >= m_records)
                    return false;
                used = EdfAnnotationCodec::timeKeepingTal(r * m_header.recordDurationTicks).size();
            }
            assignment[i] = int(r);
            used += tals[i].size();
        }
        return true;
    };
    const int bps = m_header.bytesPerSample();
    const qint64 dataBytes = m_annotationOffset; // the annotation signal is the last one
    int capacity = annotationSignalBytes();
    // The capacity doubles until everything fits, bounded by the largest record the header allows.
    while (!place(capacity)) {
        capacity *= 2;
        if (dataBytes + capacity > EdfHeader::MaxRecordBytes) {
            fail(QStringLiteral("%1 annotation(s) could not be stored: too many for %2 records")
                     .arg(m_pending.size())
                     .arg(m_records));
            return false;
        }
    }
    EdfHeader grown = m_header;
    // Rounding up to whole samples can make the new room slightly larger than the capacity tried.
    grown.signalList.last().samplesPerRecord = (capacity + bps - 1) / bps;
    QString layoutError;
    if (!grown.computeLayout(&layoutError)) {
        fail(layoutError);
        return false;
    }
    const int room = grown.signalList.last().samplesPerRecord * bps;
    // QSaveFile writes elsewhere and replaces the file only at commit(), so m_file still reads the
    // old records meanwhile.
    QSaveFile out(m_file.fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(grown.encode(m_records)) != grown.headerBytes) {
        fail(QStringLiteral("cannot rewrite %1: %2").arg(m_file.fileName(), out.errorString()));
        return false;
    }
    QByteArray record;
    int next = 0;
    for (qint64 r = 0; r < m_records; ++r) {
        if (!m_file.seek(m_header.headerBytes + r * m_header.recordBytes)) {
            fail(QStringLiteral("cannot reread record %1").arg(r));
            return false;
        }
        // Only the data-signal bytes are copied; the annotation area is rebuilt below.
        record = m_file.read(dataBytes);
        if (record.size() != dataBytes) {
            fail(QStringLiteral("cannot reread record %1").arg(r));
            return false;
        }
        QByteArray area = EdfAnnotationCodec::timeKeepingTal(r * m_header.recordDurationTicks);
        // Assignments never decrease, so one running index walks through the TALs once.
        while (next < tals.size() && assignment[next] == r)
            area += tals[next++];
        area.append(QByteArray(room - area.size(), '\0'));
        if (out.write(record) != record.size() || out.write(area) != area.size()) {
            fail(QStringLiteral("cannot rewrite %1: %2").arg(m_file.fileName(), out.errorString()));
            return false;
        }
    }
    // The new file replaces the old one only when complete.
    if (!out.commit()) {
        fail(QStringLiteral("cannot replace %1: %2").arg(m_file.fileName(), out.errorString()));
        return false;
    }
    // The grown layout becomes current only after the new file replaced the old one.
    m_header = grown;
    m_written += m_pending;
    m_pending.clear();
    return true;
}

bool EdfFileWriter::close()
{
    if (!isOpen())
        return false;
    // An earlier write failure makes close() return false even when everything below succeeds.
    bool ok = !m_failed;
    if (!m_pending.isEmpty()) {
        if (pendingFitWrittenRecords())
            ok = patchPendingIntoRecords() && ok;
        else if (m_records == 0) {
            fail(QStringLiteral("%1 annotation(s) could not be stored: the file has no data record")
                     .arg(m_pending.size()));
            ok = false;
        } else if (rewriteWithLargerAnnotationRoom()) {
            // ok may still be false here from a failure before close().
            m_file.close(); // the file on disk is the rewritten one, complete with its header
            return ok;
        } else {
            ok = false;
        }
    }
    m_pending.clear();
    // The position goes to the end of the complete records, where writeHeader() leaves it after
    // writing.
    if (!m_file.seek(m_header.headerBytes + m_records * m_header.recordBytes))
        ok = false;
    if (!writeHeader())
        ok = false;
#ifdef Q_OS_UNIX
    if (m_sync)
        ::fsync(m_file.handle());
#endif
    m_file.close();
    return ok;
}
