#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;

// Time inside an EDF file is kept as integer ticks of 100 ns, never as accumulated floats:
// onsets written from ticks are exact decimals, and sums of record durations do not drift.
//
// Every time the file layer handles lies within +-MaxTicks (10^11 s, about 3170 years): far
// beyond any recording, and small enough that the sum of two such times never leaves the 64-bit
// range. Times that would leave it are refused or clamped with a warning, never wrapped.
namespace EdfTime {
constexpr qint64 TicksPerSecond = 10000000;
constexpr qint64 TicksPerMs = 10000;
constexpr qint64 MaxSeconds = 100000000000LL;
constexpr qint64 MaxTicks = MaxSeconds * TicksPerSecond;
// "+12.5" from 125000000; no trailing zeros, no exponent, C locale.
QByteArray formatSeconds(qint64 ticks, bool withSign);
// Parses an unsigned decimal number of seconds ("12", "0.25", "3600.0000001"); digits beyond
// the tick resolution are dropped. False for anything else; for a well-formed number beyond
// MaxSeconds also false, with *outOfRange set when given.
bool parseSeconds(const QByteArray& text, qint64* ticks, bool* outOfRange = nullptr);
// a + b and a * b when the result lies within +-MaxTicks; false (and *out untouched) otherwise.
bool add(qint64 a, qint64 b, qint64* out);
bool multiply(qint64 a, qint64 b, qint64* out);
} // namespace EdfTime

// One signal of an EDF/BDF header as stored, with the scaling derived from the header texts.
struct EdfSignalHeader
{
    QString label;
    QString transducer;
    QString dimension;
    QString prefilter;
    QString reserved;
    double physicalMin = 0.0;
    double physicalMax = 0.0;
    int digitalMin = 0;
    int digitalMax = 0;
    int samplesPerRecord = 0;
    bool isAnnotation = false;

    // physical = digital * gain + offset, from the header values as written.
    double gain = 1.0;
    double offset = 0.0;
    int byteOffsetInRecord = 0;
};

// The fixed-width header of an EDF, EDF+, BDF or BDF+ file: parsing (lenient about what real
// files carry, strict about sizes) and encoding (exactly the published layout).
class EdfHeader
{
public:
    static constexpr int MaxSignals = 4096;
    // Strict readers reject records beyond ~10 MB; we refuse anything past this bound so that
    // a hostile header cannot make us allocate without limit.
    static constexpr qint64 MaxRecordBytes = 64LL * 1024 * 1024;

    bool bdf = false;           // 24-bit samples
    bool plus = false;          // EDF+ / BDF+
    bool discontinuous = false; // "EDF+D" / "BDF+D"
    QString patient;            // the 80-character field, trimmed
    QString recording;          // the 80-character field, trimmed
    QDateTime startDateTime;    // local time as written, whole seconds; invalid when unreadable
    qint64 declaredRecords = -1;
    qint64 recordDurationTicks = 0;
    QVector<EdfSignalHeader> signalList;

    // Derived by parse().
    int headerBytes = 0;
    qint64 recordBytes = 0;
    QStringList warnings;

    int bytesPerSample() const { return bdf ? 3 : 2; }
    int signalCount() const { return signalList.size(); }

    // Reads and checks the header from the start of the device. fileSize bounds every count.
    // On failure returns false and sets *error to one line that says what is wrong.
    bool parse(QIODevice* device, qint64 fileSize, QString* error);

    // The whole header (256 × (signals + 1) bytes) with the given record count. Fields are cut
    // to their widths and forced to printable ASCII; numbers use C-locale formatting.
    QByteArray encode(qint64 recordCount) const;
    // The 8-byte record count field alone, for updating it in place; at byte 236.
    static QByteArray encodeRecordCount(qint64 recordCount);
    static constexpr int RecordCountOffset = 236;

    // Computes gains and byte offsets from the signal fields; false when a size is absurd.
    bool computeLayout(QString* error);

    // Helpers shared by the writer: printable ASCII of at most width characters (non-ASCII
    // letters lose their accents, anything else becomes '_'), padded with spaces.
    static QByteArray asciiField(const QString& text, int width);
    // A number in at most 8 characters, C locale; false when it cannot be written that short.
    static bool numberField(double value, QByteArray* out, bool roundUp);

private:
    bool parseStart(const QByteArray& date, const QByteArray& time);
};
