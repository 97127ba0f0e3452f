/*
 * Reads and writes the fixed-width ASCII header of EDF and BDF files, and converts record times
 * between decimal text and 100 ns ticks. parse() first checks the 256-byte main block, then reads
 * the signal block, which stores each field for all signals side by side. It fills EdfHeader and
 * its signal list, calls computeLayout() for byte offsets and scaling, and only then reads the
 * start date. Anything odd but usable goes to warnings; anything unusable ends parsing with one
 * error line. encode() rebuilds every field from the members through asciiField() and
 * numberField(), in the published layout.
 */
#include "files/edf/edfheader.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace {

constexpr int kMainHeaderBytes = 256;

// A field made only of padding becomes empty, which parseInt() and parseDouble() then treat as
// unreadable.
QByteArray trimField(const QByteArray& raw)
{
    // Real files pad with NULs as well as spaces, and right-align numbers.
    int begin = 0;
    int end = raw.size();
    while (begin < end && (raw[begin] == ' ' || raw[begin] == '\0'))
        ++begin;
    while (end > begin && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return raw.mid(begin, end - begin);
}

QString textField(const QByteArray& raw)
{
    // Header texts are meant to be ASCII; Latin-1 decoding keeps any other byte readable.
    return QString::fromLatin1(trimField(raw));
}

bool parseInt(const QByteArray& raw, qint64* value)
{
    const QByteArray t = trimField(raw);
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

// Like parseInt(), but also refuses inf and nan, so the range differences in computeLayout() only
// ever see finite bounds.
bool parseDouble(const QByteArray& raw, double* value)
{
    const QByteArray t = trimField(raw);
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Returns 0..99, or -1 when the bytes run out or are not digits, so callers can tell an unreadable
// part from a zero. Example: "07.03.21" at 3 gives 3.
int twoDigits(const QByteArray& s, int at)
{
    if (at + 2 > s.size())
        return -1;
    const char a = s[at];
    const char b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// The index plus one is the month number that parsePlusDate() assigns.
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// "dd-MMM-yyyy" of the EDF+ recording field; an invalid date when it is not one.
QDate parsePlusDate(const QString& text)
{
    // Example "02-AUG-2090" gives day 2, month 8 and year 2090. The month is upper-cased first, so
    // "aug" matches too. QDate turns a day the month lacks into an invalid date.
    if (text.size() != 11 || text[2] != '-' || text[6] != '-')
        return QDate();
    const QByteArray b = text.toLatin1();
    const int day = twoDigits(b, 0);
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (b.mid(3, 3).toUpper() == kMonths[m])
            month = m + 1;
    bool ok = false;
    const int year = b.mid(7, 4).toInt(&ok);
    if (!ok || day < 0 || month == 0)
        return QDate();
    return QDate(year, month, day);
}

} // namespace

// Ticks split into whole seconds and a 7-digit fraction, since TicksPerSecond is 10^7. The
// fraction is zero-padded on the left, then stripped on the right. 125000000 gives "12" and
// "5000000", so "12.5"; 1 gives "0.0000001"; -5000000 gives "-0.5".
QByteArray EdfTime::formatSeconds(qint64 ticks, bool withSign)
{
    QByteArray out;
    // The magnitude as unsigned: negating the most negative value would overflow.
    quint64 magnitude = quint64(ticks);
    if (ticks < 0) {
        out += '-';
        magnitude = 0 - magnitude;
    } else if (withSign) {
        out += '+';
    }
    out += QByteArray::number(magnitude / quint64(TicksPerSecond));
    const quint64 frac = magnitude % quint64(TicksPerSecond);
    // Whole seconds print without a dot, so a one-second duration encodes as "1".
    if (frac != 0) {
        QByteArray digits = QByteArray::number(frac).rightJustified(7, '0');
        while (digits.endsWith('0'))
            digits.chop(1);
        out += '.';
        out += digits;
    }
    return out;
}

// One pass over the bytes keeps the integer part until it passes MaxSeconds and keeps at most 7
// fraction digits. Signs, exponents, spaces and a lone "." are refused. Example: "0.25" gives
// whole 0 and frac 25 after 2 digits, padded to 2500000 ticks.
bool EdfTime::parseSeconds(const QByteArray& text, qint64* ticks, bool* outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    if (text.isEmpty())
        return false;
    bool tooLarge = false;
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = 0;
    bool seenDot = false;
    bool seenDigit = false;
    for (char c : text) {
        if (c == '.') {
            if (seenDot)
                return false;
            seenDot = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        seenDigit = true;
        if (!seenDot) {
            // Checked before each digit, so whole stays below 10 * MaxSeconds + 10; the rest of
            // the text is still checked for being a number.
            if (whole > MaxSeconds)
                tooLarge = true;
            else
                whole = whole * 10 + (c - '0');
        } else if (fracDigits < 7) {
            frac = frac * 10 + (c - '0');
            ++fracDigits;
        }
    }
    if (!seenDigit)
        return false;
    // Scales the kept digits to tick resolution: "3.5" holds frac 5 after one digit and becomes
    // 5000000.
    while (fracDigits < 7) {
        frac *= 10;
        ++fracDigits;
    }
    // Exactly MaxSeconds is accepted, as MaxTicks, but any fraction beyond it is not, so the
    // result stays inside the ±MaxTicks bound.
    if (tooLarge || whole > MaxSeconds || (whole == MaxSeconds && frac > 0)) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    *ticks = whole * TicksPerSecond + frac;
    return true;
}

bool EdfTime::add(qint64 a, qint64 b, qint64* out)
{
    qint64 r = 0;
    // __builtin_add_overflow is a GCC/Clang builtin that reports when the exact sum does not fit
    // qint64; a result that fits must still lie within ±MaxTicks.
    if (__builtin_add_overflow(a, b, &r) || r > MaxTicks || r < -MaxTicks)
        return false;
    *out = r;
    return true;
}

bool EdfTime::multiply(qint64 a, qint64 b, qint64* out)
{
    qint64 r = 0;
    // Same rule as add(), for the exact product.
    if (__builtin_mul_overflow(a, b, &r) || r > MaxTicks || r < -MaxTicks)
        return false;
    *out = r;
    return true;
}

// The header date "dd.mm.yy" and time "hh.mm.ss" are read at fixed two-digit positions, so the
// separators are never checked. Two-digit years 85..99 map to 1985..1999, and 00..84 to
// 2000..2084.
bool EdfHeader::parseStart(const QByteArray& date, const QByteArray& time)
{
    const int dd = twoDigits(date, 0);
    const int mm = twoDigits(date, 3);
    int yy = twoDigits(date, 6);
    const int hh = twoDigits(time, 0);
    const int mi = twoDigits(time, 3);
    const int ss = twoDigits(time, 6);
    int year = -1;
    if (yy >= 0)
        year = yy >= 85 ? 1900 + yy : 2000 + yy;
    // EDF+ keeps the full year in the recording field; after 2084 the header holds "yy".
    if (plus && recording.startsWith(QLatin1String("Startdate "))) {
        const QDate d = parsePlusDate(recording.section(' ', 1, 1));
        if (d.isValid()) {
            // The recording-field year wins in two cases. One is an unreadable header year, such
            // as "yy". The other is a year with the same last two digits but another century:
            // header "90" gives 1990, and "Startdate 02-AUG-2090" moves it to 2090.
            if (year < 0 || (d.year() != year && d.year() % 100 == yy))
                year = d.year();
            if (d.year() != year || d.month() != mm || d.day() != dd)
                warnings << QStringLiteral("the recording field's start date differs from the header's");
        }
    }
    const QDate d(year, mm, dd);
    const QTime t(hh, mi, ss);
    // A -1 from twoDigits() makes the QDate or QTime invalid, so any unreadable part leaves
    // startDateTime invalid.
    if (year < 0 || !d.isValid() || !t.isValid()) {
        startDateTime = QDateTime();
        return false;
    }
    startDateTime = QDateTime(d, t);
    return true;
}

// Walks the signals in header order, since a data record stores its samples signal after signal.
// Two EDF signals of 256 samples get offsets 0 and 512, and recordBytes 1024. The running offset
// is checked against MaxRecordBytes after each signal, so int(offset) holds every stored offset.
bool EdfHeader::computeLayout(QString* error)
{
    qint64 offset = 0;
    for (EdfSignalHeader& s : signalList) {
        if (s.samplesPerRecord < 1) {
            *error = QStringLiteral("signal \"%1\" has %2 samples per record")
                         .arg(s.label)
                         .arg(s.samplesPerRecord);
            return false;
        }
        s.byteOffsetInRecord = int(offset);
        offset += qint64(s.samplesPerRecord) * bytesPerSample();
        if (offset > MaxRecordBytes) {
            *error = QStringLiteral("data record larger than %1 bytes").arg(MaxRecordBytes);
            return false;
        }
        // Differences are taken in double, so a wide digital range cannot overflow int. Example:
        // physical 0..10 over digital -5..5 gives gain 1 and offset 5, so digital 0 reads as 5.
        const double dd = double(s.digitalMax) - double(s.digitalMin);
        const double pd = s.physicalMax - s.physicalMin;
        if (dd == 0.0 || pd == 0.0) {
            // A degenerate range still has samples; pass the digital values through.
            s.gain = 1.0;
            s.offset = 0.0;
        } else {
            s.gain = pd / dd;
            s.offset = s.physicalMin - s.gain * double(s.digitalMin);
        }
    }
    recordBytes = offset;
    // The header size always follows from the signal count, whatever the file's header-size field
    // claims: 2 signals give 768 bytes.
    headerBytes = kMainHeaderBytes * (signalList.size() + 1);
    return true;
}

// A null error is pointed at a local string, so every failure path can write to it. The main block
// is checked before the signal block is read. ns is capped by MaxSignals, and 256 × (ns + 1) by
// fileSize, so the second read is bounded by the file.
bool EdfHeader::parse(QIODevice* device, qint64 fileSize, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    warnings.clear();
    signalList.clear();
    if (fileSize < kMainHeaderBytes) {
        *error = QStringLiteral("file too short for an EDF header (%1 bytes)").arg(fileSize);
        return false;
    }
    if (!device->seek(0)) {
        *error = QStringLiteral("cannot seek to the header");
        return false;
    }
    const QByteArray main = device->read(kMainHeaderBytes);
    if (main.size() != kMainHeaderBytes) {
        *error = QStringLiteral("cannot read the header");
        return false;
    }
    // BDF is marked by byte 0xFF followed by "BIOSEMI", EDF by "0" padded to 8 bytes; nothing else
    // is accepted.
    if (static_cast<unsigned char>(main[0]) == 0xFF && main.mid(1, 7) == "BIOSEMI") {
        bdf = true;
    } else if (trimField(main.left(8)) == "0") {
        bdf = false;
    } else {
        *error = QStringLiteral("not an EDF or BDF file (version field \"%1\")")
                     .arg(QString::fromLatin1(main.left(8).toPercentEncoding(" ")));
        return false;
    }
    patient = textField(main.mid(8, 80));
    recording = textField(main.mid(88, 80));
    const QByteArray reserved = trimField(main.mid(192, 44));
    // Files in the wild mix the flavours (a BDF saying "EDF+C"): the sample width follows the
    // version field, the EDF+ features follow the reserved field.
    plus = reserved.startsWith("EDF+") || reserved.startsWith("BDF+");
    // The fifth reserved character tells "D" (discontinuous) from "C". Without the "EDF+" or
    // "BDF+" prefix, a file is plain and never discontinuous.
    discontinuous = plus && reserved.size() >= 5 && reserved[4] == 'D';

    qint64 ns = 0;
    if (!parseInt(main.mid(252, 4), &ns) || ns < 1 || ns > MaxSignals) {
        *error = QStringLiteral("bad number of signals \"%1\"").arg(textField(main.mid(252, 4)));
        return false;
    }
    const qint64 expectedHeader = kMainHeaderBytes * (ns + 1);
    if (expectedHeader > fileSize) {
        *error = QStringLiteral("file too short for the headers of %1 signals").arg(ns);
        return false;
    }
    qint64 declaredHeader = 0;
    if (!parseInt(main.mid(184, 8), &declaredHeader)) {
        *error = QStringLiteral("bad header size \"%1\"").arg(textField(main.mid(184, 8)));
        return false;
    }
    // A mismatched header-size field is only a warning, because computeLayout() always uses 256 ×
    // (ns + 1).
    if (declaredHeader != expectedHeader)
        warnings << QStringLiteral("header size field says %1, %2 signals need %3")
                        .arg(declaredHeader)
                        .arg(ns)
                        .arg(expectedHeader);
    // -1, the format's value for an unknown count, passes; anything lower is refused.
    if (!parseInt(main.mid(236, 8), &declaredRecords) || declaredRecords < -1) {
        *error = QStringLiteral("bad number of data records \"%1\"").arg(textField(main.mid(236, 8)));
        return false;
    }
    if (!EdfTime::parseSeconds(trimField(main.mid(244, 8)), &recordDurationTicks)) {
        // Some writers put "1.000000e+00" here: accept any finite non-negative number.
        double d = 0;
        if (!parseDouble(main.mid(244, 8), &d) || d < 0 || d > 1e9) {
            *error = QStringLiteral("bad data record duration \"%1\"").arg(textField(main.mid(244, 8)));
            return false;
        }
        // The fallback rounds to whole ticks: "1.000000e+00" gives 10000000. The 1e9 bound keeps
        // the product far inside qint64.
        recordDurationTicks = qint64(std::llround(d * EdfTime::TicksPerSecond));
    }

    const QByteArray sh = device->read(qint64(ns) * kMainHeaderBytes);
    if (sh.size() != ns * kMainHeaderBytes) {
        *error = QStringLiteral("cannot read the signal headers");
        return false;
    }
    signalList.resize(int(ns));
    int pos = 0;
    // Each column holds ns entries side by side: field(width, i) reads entry i of the current
    // column, and advance() skips the whole column. With ns = 3, labels sit at 0, 16 and 32, and
    // transducers start at 48.
    auto field = [&](int width, int i) { return sh.mid(pos + i * width, width); };
    auto advance = [&](int width) { pos += int(ns) * width; };
    for (int i = 0; i < ns; ++i)
        signalList[i].label = textField(field(16, i));
    advance(16);
    for (int i = 0; i < ns; ++i)
        signalList[i].transducer = textField(field(80, i));
    advance(80);
    for (int i = 0; i < ns; ++i)
        signalList[i].dimension = textField(field(8, i));
    advance(8);
    // The four 8-byte numeric columns come in file order; k picks the column and its name for the
    // error line.
    const char* names[] = {"physical minimum", "physical maximum", "digital minimum", "digital maximum"};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < ns; ++i) {
            EdfSignalHeader& s = signalList[i];
            const QByteArray raw = field(8, i);
            bool ok = true;
            if (k < 2) {
                ok = parseDouble(raw, k == 0 ? &s.physicalMin : &s.physicalMax);
            } else {
                qint64 v = 0;
                // Digital bounds are the sample widths' ranges: EDF -32768..32767, BDF
                // -8388608..8388607.
                const qint64 lim = bdf ? 8388608 : 32768;
                ok = parseInt(raw, &v) && v >= -lim && v < lim;
                (k == 2 ? s.digitalMin : s.digitalMax) = int(v);
            }
            if (!ok) {
                *error =
                    QStringLiteral("signal %1: bad %2 \"%3\"").arg(i + 1).arg(names[k]).arg(textField(raw));
                return false;
            }
        }
        advance(8);
    }
    for (int i = 0; i < ns; ++i)
        signalList[i].prefilter = textField(field(80, i));
    advance(80);
    for (int i = 0; i < ns; ++i) {
        qint64 v = 0;
        // Each count is capped by MaxRecordBytes here, before computeLayout() checks their sum.
        if (!parseInt(field(8, i), &v) || v < 1 || v > MaxRecordBytes) {
            *error = QStringLiteral("signal %1: bad number of samples per record \"%2\"")
                         .arg(i + 1)
                         .arg(textField(field(8, i)));
            return false;
        }
        signalList[i].samplesPerRecord = int(v);
    }
    advance(8);
    for (int i = 0; i < ns; ++i)
        signalList[i].reserved = textField(field(32, i));

    for (int i = 0; i < ns; ++i) {
        EdfSignalHeader& s = signalList[i];
        s.isAnnotation =
            s.label == QLatin1String("EDF Annotations") || s.label == QLatin1String("BDF Annotations");
        // Annotation signals are left out of the degenerate-range warning.
        if (!s.isAnnotation && (s.digitalMax <= s.digitalMin || s.physicalMax == s.physicalMin))
            warnings << QStringLiteral(
                            "signal %1 (\"%2\") has a degenerate range; raw values are passed through")
                            .arg(i + 1)
                            .arg(s.label);
    }
    if (!computeLayout(error))
        return false;

    // An unreadable start is only a warning: the header stays usable, with an invalid
    // startDateTime.
    if (!parseStart(main.mid(168, 8), main.mid(176, 8)))
        warnings << QStringLiteral("unreadable start date or time \"%1 %2\"")
                        .arg(textField(main.mid(168, 8)), textField(main.mid(176, 8)));
    return true;
}

// Example: "Müller" decomposes into "Mu", a combining diaeresis and "ller". The mark is skipped,
// so the result is "Muller" padded with spaces. Input beyond width is cut off.
QByteArray EdfHeader::asciiField(const QString& text, int width)
{
    QByteArray out;
    out.reserve(width);
    // Accented Latin letters keep their base letter; everything else outside printable ASCII
    // becomes '_' so that the header stays pure ASCII as the format demands.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    for (const QChar c : decomposed) {
        if (out.size() >= width)
            break;
        const ushort u = c.unicode();
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += (u >= 32 && u <= 126) ? char(u) : '_';
    }
    return out.leftJustified(width, ' ', true);
}

// Tries 7 decimals down to 0 and keeps the first text of at most 8 characters. A scaled value
// within a relative 1e-6 of an integer is rounded to nearest. Otherwise a minimum rounds down and
// a maximum up, so the written range still covers the stored one. Example 0.123456789: 7 decimals
// give "0.1234568", 9 characters; 6 decimals give "0.123457" rounding up, or "0.123456" rounding
// down.
bool EdfHeader::numberField(double value, QByteArray* out, bool roundUp)
{
    if (!std::isfinite(value))
        return false;
    for (int decimals = 7; decimals >= 0; --decimals) {
        const double scale = std::pow(10.0, decimals);
        const double scaled = value * scale;
        double r = std::round(scaled);
        if (std::fabs(r - scaled) > 1e-6 * std::max(1.0, std::fabs(scaled)))
            r = roundUp ? std::ceil(scaled) : std::floor(scaled);
        QByteArray s = QByteArray::number(r / scale, 'f', decimals);
        if (s.contains('.')) {
            while (s.endsWith('0'))
                s.chop(1);
            if (s.endsWith('.'))
                s.chop(1);
        }
        // Rounding a tiny negative value to 0 decimals yields "-0", written as "0".
        if (s == "-0")
            s = "0";
        if (s.size() <= 8) {
            *out = s;
            return true;
        }
    }
    return false;
}

// Truncation cuts a count longer than 8 digits rather than widening the field, so the result
// always fits the 8 bytes at RecordCountOffset.
QByteArray EdfHeader::encodeRecordCount(qint64 recordCount)
{
    return QByteArray::number(recordCount).leftJustified(8, ' ', true);
}

QByteArray EdfHeader::encode(qint64 recordCount) const
{
    const int ns = signalList.size();
    QByteArray h;
    h.reserve(kMainHeaderBytes * (ns + 1));
    if (bdf)
        h += QByteArray("\xFF"
                        "BIOSEMI",
                        8);
    else
        h += QByteArray("0").leftJustified(8, ' ');
    h += asciiField(patient, 80);
    h += asciiField(recording, 80);
    // These defaults stay when the start is invalid or before 1985, which two-digit years cannot
    // carry here. After 2084 the year is written as the letters "yy", and the full year travels in
    // the recording field that parseStart() reads back.
    QByteArray date = "01.01.85";
    QByteArray time = "00.00.00";
    if (startDateTime.isValid()) {
        const QDate d = startDateTime.date();
        const QTime t = startDateTime.time();
        if (d.year() > 2084)
            date = QByteArray::number(d.day()).rightJustified(2, '0') + '.' +
                   QByteArray::number(d.month()).rightJustified(2, '0') + ".yy";
        else if (d.year() >= 1985)
            date = d.toString(QStringLiteral("dd.MM.yy")).toLatin1();
        if (d.year() >= 1985)
            time = t.toString(QStringLiteral("hh.mm.ss")).toLatin1();
    }
    h += date;
    h += time;
    // Recomputed from the signal count, not taken from headerBytes.
    h += QByteArray::number(kMainHeaderBytes * (ns + 1)).leftJustified(8, ' ', true);
    QByteArray reserved;
    // Plus files get "EDF+C", "EDF+D", "BDF+C" or "BDF+D"; plain BDF gets "24BIT"; plain EDF
    // leaves the field blank.
    if (plus)
        reserved = QByteArray(bdf ? "BDF+" : "EDF+") + (discontinuous ? 'D' : 'C');
    else if (bdf)
        reserved = "24BIT";
    h += reserved.leftJustified(44, ' ', true);
    h += encodeRecordCount(recordCount);
    h += EdfTime::formatSeconds(recordDurationTicks, false).leftJustified(8, ' ', true);
    h += QByteArray::number(ns).leftJustified(4, ' ', true);
    for (const EdfSignalHeader& s : signalList)
        h += asciiField(s.label, 16);
    for (const EdfSignalHeader& s : signalList)
        h += asciiField(s.transducer, 80);
    for (const EdfSignalHeader& s : signalList)
        h += asciiField(s.dimension, 8);
    // The physical minimum rounds down and the maximum up; a value numberField() cannot fit is
    // written as "0".
    for (int k = 0; k < 2; ++k)
        for (const EdfSignalHeader& s : signalList) {
            QByteArray f;
            if (!numberField(k == 0 ? s.physicalMin : s.physicalMax, &f, k == 1))
                f = "0";
            h += f.leftJustified(8, ' ', true);
        }
    for (const EdfSignalHeader& s : signalList)
        h += QByteArray::number(s.digitalMin).leftJustified(8, ' ', true);
    for (const EdfSignalHeader& s : signalList)
        h += QByteArray::number(s.digitalMax).leftJustified(8, ' ', true);
    for (const EdfSignalHeader& s : signalList)
        h += asciiField(s.prefilter, 80);
    for (const EdfSignalHeader& s : signalList)
        h += QByteArray::number(s.samplesPerRecord).leftJustified(8, ' ', true);
    for (const EdfSignalHeader& s : signalList)
        h += asciiField(s.reserved, 32);
    return h;
}
