/*
 * Reads EDF and EDF+ files. open() parses the header, works out how many whole records to use,
 * decodes every annotation signal up front and, for EDF+D files, keeps each record's onset.
 * readSignals() then serves sample ranges: it reads the covering records in chunks into a reused
 * buffer and turns the 16- or 24-bit little-endian digital values into physical ones with each
 * signal's gain and offset. Record counts are trimmed so that every record kept ends within
 * EdfTime's range. As a result, onset arithmetic on record numbers stays within that range.
 */
#include "files/edf/edffilereader.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Chunk of records read at once; large enough that system calls do not dominate.
constexpr qint64 kChunkBytes = 256 * 1024;
// More warnings than this about single records are summarised.
constexpr int kMaxRecordWarnings = 10;

template <typename T> inline void decode16(const unsigned char* p, int n, T gain, T offset, T* out)
{
    for (int i = 0; i < n; ++i) {
        // Two bytes, low byte first, read as a signed 16-bit value: 0x00 0x80 gives -32768. The
        // physical value is digital times gain plus offset.
        const int v = int(int16_t(uint16_t(p[2 * i]) | uint16_t(p[2 * i + 1]) << 8));
        out[i] = T(v) * gain + offset;
    }
}

template <typename T> inline void decode24(const unsigned char* p, int n, T gain, T offset, T* out)
{
    // One 4-byte load per sample (the byte after each sample is ignored); the last sample is
    // assembled byte by byte so that nothing past the buffer is touched.
    int i = 0;
    for (; i + 1 < n; ++i) {
        uint32_t w;
        std::memcpy(&w, p + 3 * i, 4);
        // For example, bytes FF FF FF become 0xFFFFFF00 after the left shift and -1 after the
        // arithmetic right shift.
        const int v = int(qFromLittleEndian(w) << 8) >> 8; // sign-extend bit 23
        out[i] = T(v) * gain + offset;
    }
    if (i < n) {
        const unsigned char* q = p + 3 * i;
        // The three bytes go to bits 8 to 31, so the arithmetic shift brings them down with their
        // sign, exactly as in the loop.
        const int v = int(uint32_t(q[0]) << 8 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 24) >> 8;
        out[i] = T(v) * gain + offset;
    }
}

} // namespace

bool EdfFileReader::open(const QString& path, QString* error)
{
    close();
    m_ownedFile.reset(new QFile(path));
    // readSignals() reads whole chunks of up to kChunkBytes at a time, so the file is opened
    // without QIODevice buffering.
    if (!m_ownedFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, m_ownedFile->errorString());
        m_ownedFile.reset();
        return false;
    }
    // m_ownedFile owns the file. The device overload only stores the pointer, and close() sets it
    // to null without deleting it.
    return open(m_ownedFile.data(), m_ownedFile->size(), error);
}

bool EdfFileReader::open(QIODevice* device, qint64 size, QString* error)
{
    m_device = device;
    m_size = size;
    QString e;
    if (!readHeaderAndAnnotations(&e)) {
        if (error)
            *error = e;
        // A failed open leaves no partly read annotations, onsets or counts behind.
        close();
        return false;
    }
    return true;
}

void EdfFileReader::close()
{
    m_device = nullptr;
    m_ownedFile.reset();
    m_annotations.clear();
    m_recordOnsets.clear();
    m_firstOnset = 0;
    m_dataSignals.clear();
    m_warnings.clear();
    m_records = 0;
    // Assigning an empty array releases the chunk buffer instead of keeping its capacity.
    m_buffer = QByteArray();
}

bool EdfFileReader::readHeaderAndAnnotations(QString* error)
{
    if (!m_header.parse(m_device, m_size, error))
        return false;
    m_warnings = m_header.warnings;
    // Example: a 512-byte header, a size of 10512 and 3000-byte records give 10000 data bytes,
    // which are 3 complete records and a 1000-byte partial one.
    const qint64 dataBytes = m_size - m_header.headerBytes;
    const qint64 complete = m_header.recordBytes > 0 ? dataBytes / m_header.recordBytes : 0;
    const qint64 partial = m_header.recordBytes > 0 ? dataBytes % m_header.recordBytes : 0;
    // A count of -1 marks a file whose record count was never written, so the file size decides.
    if (m_header.declaredRecords == -1) {
        m_records = complete;
        m_warnings << QStringLiteral(
                          "record count -1 in the header (recording not closed); %1 complete records found")
                          .arg(complete);
    } else if (m_header.declaredRecords > complete) {
        m_records = complete;
        m_warnings << QStringLiteral("header declares %1 records, the file holds %2 complete records")
                          .arg(m_header.declaredRecords)
                          .arg(complete);
    } else {
        m_records = m_header.declaredRecords;
        if (m_header.declaredRecords < complete)
            m_warnings << QStringLiteral(
                              "file holds %1 complete records beyond the %2 declared; they are ignored")
                              .arg(complete - m_header.declaredRecords)
                              .arg(m_header.declaredRecords);
    }
    // The fragment is reported only when the count reaches the last complete record. When fewer
    // records are declared, the fragment lies among bytes that are ignored anyway.
    if (partial != 0 && m_records == complete)
        m_warnings << QStringLiteral("last record cut short (%1 of %2 bytes); it is ignored")
                          .arg(partial)
                          .arg(m_header.recordBytes);

    QVector<int> annotationSignals;
    // Annotation signals are decoded here once. Only the other signals are recorded in
    // m_dataSignals.
    for (int i = 0; i < m_header.signalCount(); ++i) {
        if (m_header.signalList[i].isAnnotation)
            annotationSignals.append(i);
        else
            m_dataSignals.append(i);
    }
    if (m_header.plus && annotationSignals.isEmpty())
        m_warnings << QStringLiteral("EDF+ file without an annotation signal");
    if (m_header.recordDurationTicks == 0 && !m_dataSignals.isEmpty())
        m_warnings << QStringLiteral("data record duration 0: sampling rates are unknown");

    // Without annotations, m_firstOnset stays 0 and the time limit can be applied at once.
    if (annotationSignals.isEmpty()) {
        limitRecordsToTimeRange();
        return true;
    }
    // Only EDF+D files keep per-record onsets. Their count is capped at int range because QVector
    // takes int indexes.
    if (m_header.discontinuous)
        m_recordOnsets.resize(int(std::min<qint64>(m_records, std::numeric_limits<int>::max())));
    int malformed = 0;
    int outOfRange = 0;
    int missingTimeKeeping = 0;
    int misplaced = 0;
    QByteArray area;
    // Each record's annotation signals are read in signal order. Only the first may carry the
    // time-keeping TAL, and its result is kept in keep.
    for (qint64 r = 0; r < m_records; ++r) {
        const qint64 recordStart = m_header.headerBytes + r * m_header.recordBytes;
        bool first = true;
        EdfAnnotationCodec::RecordResult keep;
        for (int s : qAsConst(annotationSignals)) {
            const EdfSignalHeader& sig = m_header.signalList[s];
            const int bytes = sig.samplesPerRecord * m_header.bytesPerSample();
            // byteOffsetInRecord locates the signal's bytes inside the record.
            if (!m_device->seek(recordStart + sig.byteOffsetInRecord)) {
                *error = QStringLiteral("cannot seek to record %1").arg(r);
                return false;
            }
            area.resize(bytes);
            if (m_device->read(area.data(), bytes) != bytes) {
                *error = QStringLiteral("cannot read record %1").arg(r);
                return false;
            }
            const auto result = EdfAnnotationCodec::decode(area.constData(), bytes, first, &m_annotations);
            malformed += result.malformed;
            outOfRange += result.outOfRange;
            if (first)
                keep = result;
            first = false;
        }
        // The header holds whole seconds; a start between seconds is the first record's onset.
        if (r == 0) {
            if (keep.hasTimeKeeping && keep.recordOnset >= 0)
                m_firstOnset = keep.recordOnset;
            // The limit needs m_firstOnset, so it runs only once record 0 has supplied it. It may
            // shrink m_records, down to 0.
            limitRecordsToTimeRange();
            if (m_records == 0)
                break;
        }
        // Within range for every record left by limitRecordsToTimeRange().
        const qint64 expected = m_firstOnset + r * m_header.recordDurationTicks;
        if (!keep.hasTimeKeeping) {
            ++missingTimeKeeping;
            // The previous record's end: within range, as every record kept ends within it.
            keep.recordOnset = r > 0 && !m_recordOnsets.isEmpty()
                                   ? m_recordOnsets[int(r - 1)] + m_header.recordDurationTicks
                                   : expected;
        }
        if (m_header.discontinuous) {
            // A record of an EDF+D file is timed by its own annotation: it must end within range
            // too, or later sums of its times could wrap.
            qint64 end = 0;
            if (!EdfTime::add(keep.recordOnset, m_header.recordDurationTicks, &end)) {
                m_warnings << QStringLiteral("record %1 starts at %2 s, beyond the supported time range; "
                                             "it and the %3 record(s) after it are ignored")
                                  .arg(r)
                                  .arg(QString::fromLatin1(EdfTime::formatSeconds(keep.recordOnset, true)))
                                  .arg(m_records - r - 1);
                // Cutting both here keeps the onset list exactly as long as the record count.
                m_records = r;
                m_recordOnsets.resize(int(r));
                break;
            }
            m_recordOnsets[int(r)] = keep.recordOnset;
            // misplaced is counted only for overlapping records, so at most kMaxRecordWarnings of
            // them produce a warning.
            if (r > 0 && keep.recordOnset < m_recordOnsets[int(r - 1)] + m_header.recordDurationTicks &&
                misplaced++ < kMaxRecordWarnings)
                m_warnings << QStringLiteral("record %1 starts before the end of the previous one").arg(r);
        }
    }
    if (outOfRange > 0)
        m_warnings << QStringLiteral("%1 annotation list(s) with a time beyond %2 s skipped")
                          .arg(outOfRange)
                          .arg(EdfTime::MaxSeconds);
    if (m_header.plus && missingTimeKeeping > 0)
        m_warnings
            << QStringLiteral("%1 record(s) without a time-keeping annotation").arg(missingTimeKeeping);
    if (malformed > 0)
        m_warnings << QStringLiteral("%1 malformed annotation list(s) skipped").arg(malformed);
    if (m_header.discontinuous) {
        int gaps = 0;
        // A gap is a record that starts after the previous one ends. With 1 s records, onsets of 0
        // s, 1 s and 3 s give one gap.
        for (int r = 1; r < m_recordOnsets.size(); ++r)
            if (m_recordOnsets[r] > m_recordOnsets[r - 1] + m_header.recordDurationTicks)
                ++gaps;
        if (gaps > 0)
            m_warnings << QStringLiteral(
                              "discontinuous recording with %1 gap(s); samples are numbered without the gaps")
                              .arg(gaps);
    }
    // stable_sort keeps annotations with equal onsets in the order they were read, across signals
    // and records.
    std::stable_sort(m_annotations.begin(), m_annotations.end(),
                     [](const EdfAnnotation& a, const EdfAnnotation& b) { return a.onset < b.onset; });
    return true;
}

void EdfFileReader::limitRecordsToTimeRange()
{
    // Every record kept must end within EdfTime::MaxTicks, so that onsets, durations and their
    // sums computed from record numbers cannot wrap. Records beyond are left out with a warning.
    const qint64 duration = m_header.recordDurationTicks;
    if (duration <= 0 || m_records == 0)
        return;
    // m_firstOnset lies in [0, MaxTicks]: the difference cannot overflow.
    const qint64 fit = (EdfTime::MaxTicks - m_firstOnset) / duration;
    if (m_records <= fit)
        return;
    m_warnings << QStringLiteral("%1 record(s) of %2 s each would end beyond the supported time range "
                                 "of %3 s; only the first %4 are read")
                      .arg(m_records)
                      .arg(QString::fromLatin1(EdfTime::formatSeconds(duration, false)))
                      .arg(EdfTime::MaxSeconds)
                      .arg(fit);
    m_records = fit;
    // The onset list may already have been sized for all declared records before the limit was
    // known.
    if (m_recordOnsets.size() > fit)
        m_recordOnsets.resize(int(fit));
}

qint64 EdfFileReader::recordOnset(qint64 record) const
{
    // Stored onsets are used for EDF+D records. For the other files the onset follows from the
    // record number.
    if (record >= 0 && record < m_recordOnsets.size())
        return m_recordOnsets[int(record)];
    qint64 offset = 0;
    qint64 onset = 0;
    // Both steps are overflow-checked, and an overflow falls through to a value saturated at plus
    // or minus MaxTicks.
    if (EdfTime::multiply(record, m_header.recordDurationTicks, &offset) &&
        EdfTime::add(m_firstOnset, offset, &onset))
        return onset;
    // Only record numbers far past the data get here: the records read all lie within range.
    return record < 0 ? -EdfTime::MaxTicks : EdfTime::MaxTicks;
}

qint64 EdfFileReader::samplesInSignal(int signal) const
{
    // A signal number out of range gives 0 samples rather than an error.
    if (signal < 0 || signal >= m_header.signalCount())
        return 0;
    return m_records * m_header.signalList[signal].samplesPerRecord;
}

bool EdfFileReader::readPhysical(int signal, qint64 start, qint64 count, double* out, double sign)
{
    double* outs[1] = {out};
    // A single-signal read passes one output pointer through the shared template.
    return readSignals<double>(QVector<int>{signal}, start, count, outs, sign);
}

bool EdfFileReader::readPhysical(int signal, qint64 start, qint64 count, float* out, float sign)
{
    float* outs[1] = {out};
    return readSignals<float>(QVector<int>{signal}, start, count, outs, sign);
}

bool EdfFileReader::readPhysicalBlock(const QVector<int>& signalIndexes, qint64 start, qint64 count,
                                      float* const* out, float sign)
{
    return readSignals<float>(signalIndexes, start, count, out, sign);
}

template <typename T>
bool EdfFileReader::readSignals(const QVector<int>& signalIndexes, qint64 start, qint64 count, T* const* out,
                                T sign)
{
    if (!isOpen()) {
        m_error = QStringLiteral("file not open");
        return false;
    }
    // An empty request succeeds before any index is checked.
    if (signalIndexes.isEmpty() || count == 0)
        return true;
    int spr = -1;
    for (int s : signalIndexes) {
        if (s < 0 || s >= m_header.signalCount()) {
            m_error = QStringLiteral("no signal %1").arg(s);
            return false;
        }
        const int n = m_header.signalList[s].samplesPerRecord;
        // The signals must share their samples per record, because one sample range is mapped to
        // the same records and offsets for each of them.
        if (spr >= 0 && n != spr) {
            m_error = QStringLiteral("signalIndexes of different rates cannot be read together");
            return false;
        }
        spr = n;
    }
    const qint64 total = m_records * spr;
    // The test is written as count > total - start so that start + count is never formed out of
    // range.
    if (start < 0 || count < 0 || start > total || count > total - start) {
        m_error = QStringLiteral("samples %1..%2 lie outside the data").arg(start).arg(start + count);
        return false;
    }
    // Example: spr 256, start 300 and count 500 cover records 1 to 3, since 799 / 256 = 3.
    const qint64 firstRecord = start / spr;
    const qint64 lastRecord = (start + count - 1) / spr;
    // For example, 60000-byte records give 4 records per 256 KiB chunk. A record larger than a
    // chunk is still read, one per chunk.
    const qint64 recordsPerChunk = std::max<qint64>(1, kChunkBytes / m_header.recordBytes);
    const int bps = m_header.bytesPerSample();
    qint64 done = 0;
    for (qint64 r = firstRecord; r <= lastRecord; r += recordsPerChunk) {
        const qint64 n = std::min(recordsPerChunk, lastRecord - r + 1);
        const qint64 bytes = n * m_header.recordBytes;
        // The buffer only grows, so later reads of the same size allocate nothing.
        if (m_buffer.size() < bytes)
            m_buffer.resize(int(bytes));
        // Each chunk costs one seek and one read of n whole records.
        if (!m_device->seek(m_header.headerBytes + r * m_header.recordBytes) ||
            m_device->read(m_buffer.data(), bytes) != bytes) {
            m_error = QStringLiteral("cannot read records %1..%2").arg(r).arg(r + n - 1);
            return false;
        }
        const unsigned char* base = reinterpret_cast<const unsigned char*>(m_buffer.constData());
        for (qint64 k = 0; k < n; ++k) {
            const qint64 record = r + k;
            // from and to are the sample offsets inside this record. Only the first and last
            // records are cut to the range: start 300 with spr 256 gives from = 44 in record 1.
            const qint64 from = std::max<qint64>(start, record * spr) - record * spr;
            const qint64 to = std::min<qint64>(start + count, (record + 1) * spr) - record * spr;
            const unsigned char* rec = base + k * m_header.recordBytes;
            for (int i = 0; i < signalIndexes.size(); ++i) {
                const EdfSignalHeader& sig = m_header.signalList[signalIndexes[i]];
                // Multiplying gain and offset by sign scales the whole physical value, so a sign
                // of -1 inverts its polarity.
                const T gain = T(sig.gain) * sign;
                const T offset = T(sig.offset) * sign;
                const unsigned char* p = rec + sig.byteOffsetInRecord + from * bps;
                T* o = out[i] + done;
                // Any sample size other than 3 bytes is decoded as 16-bit.
                if (bps == 3)
                    decode24<T>(p, int(to - from), gain, offset, o);
                else
                    decode16<T>(p, int(to - from), gain, offset, o);
            }
            // done grows by the samples just written, so each record's samples follow the previous
            // ones in every out[i].
            done += to - from;
        }
    }
    return true;
}
