/*
 * Builds and parses EDF+ time-stamped annotation lists. Encoding writes the signed onset, the
 * optional duration after 0x15, and texts each closed by 0x14, followed by a NUL. Decoding splits
 * an annotation area at NUL bytes and reads each list back. It counts the lists it has to skip
 * instead of failing.
 */
#include "files/edf/edfannotation.h"

#include "files/edf/edfheader.h"

namespace {

bool parseSignedSeconds(const QByteArray& text, qint64* ticks, bool* outOfRange)
{
    // The onset must carry an explicit sign and at least one more character, as in "+12.5". The
    // magnitude is left to EdfTime::parseSeconds.
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-'))
        return false;
    if (!EdfTime::parseSeconds(text.mid(1), ticks, outOfRange))
        return false;
    if (text[0] == '-')
        *ticks = -*ticks;
    return true;
}

} // namespace

QByteArray EdfAnnotationCodec::timeKeepingTal(qint64 recordOnset)
{
    QByteArray t = EdfTime::formatSeconds(recordOnset, true);
    // The two 0x14 bytes enclose the empty text that marks a time-keeping TAL.
    t += '\x14';
    t += '\x14';
    t += '\0';
    return t;
}

QByteArray EdfAnnotationCodec::tal(const EdfAnnotation& annotation)
{
    QByteArray t = EdfTime::formatSeconds(annotation.onset, true);
    // A negative duration means none was given, so no 0x15 field is written.
    if (annotation.duration >= 0) {
        t += '\x15';
        t += EdfTime::formatSeconds(annotation.duration, false);
    }
    t += '\x14';
    QByteArray text = annotation.text.toUtf8();
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Every byte of a multi-byte UTF-8 sequence is 128 or more, so only single-byte control
        // characters are replaced and non-ASCII text survives.
        if (u < 32 && c != '\t' && c != '\n' && c != '\r')
            c = ' ';
    }
    t += text;
    t += '\x14';
    t += '\0';
    return t;
}

EdfAnnotationCodec::RecordResult EdfAnnotationCodec::decode(const char* data, int size, bool timeKeeping,
                                                            QVector<EdfAnnotation>* out)
{
    RecordResult result;
    int pos = 0;
    bool first = true;
    while (pos < size) {
        if (data[pos] == '\0') { // padding between or after TALs
            ++pos;
            continue;
        }
        int end = pos;
        while (end < size && data[end] != '\0')
            ++end;
        // A TAL is data[pos, end); a missing terminating NUL at the end of the area is tolerated.
        const QByteArray tal = QByteArray::fromRawData(data + pos, end - pos);
        // Moves past the NUL. When end equals size, pos goes past size and the loop ends.
        pos = end + 1;
        const int firstSep = tal.indexOf('\x14');
        if (firstSep < 0) {
            ++result.malformed;
            // Any TAL, even a malformed one, stops a later TAL of the area from being taken as the
            // time-keeping one.
            first = false;
            continue;
        }
        const QByteArray stamp = tal.left(firstSep);
        const int durSep = stamp.indexOf('\x15');
        qint64 onset = 0;
        qint64 duration = -1;
        bool outOfRange = false;
        bool ok = parseSignedSeconds(durSep < 0 ? stamp : stamp.left(durSep), &onset, &outOfRange);
        if (ok && durSep >= 0) {
            const QByteArray d = stamp.mid(durSep + 1);
            // An empty duration after 0x15 is accepted and leaves duration at -1.
            ok = d.isEmpty() || EdfTime::parseSeconds(d, &duration, &outOfRange);
        }
        if (!ok) {
            // A time that would not fit our clock is refused rather than wrapped or clamped: a
            // marker moved to another time would be a wrong marker.
            ++(outOfRange ? result.outOfRange : result.malformed);
            first = false;
            continue;
        }
        // Texts are separated by 0x14; the list ends with one (tolerate its absence).
        QList<QByteArray> texts = tal.mid(firstSep + 1).split('\x14');
        if (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        int textIndex = 0;
        // "+0", 0x14, 0x14 splits into one empty text, so it is a time-keeping TAL. "+0", 0x14,
        // 0x14, "note", 0x14 also keeps "note" as an annotation at that onset.
        if (first && timeKeeping && (texts.isEmpty() || texts.first().isEmpty())) {
            result.hasTimeKeeping = true;
            result.recordOnset = onset;
            textIndex = 1;
        }
        first = false;
        for (; textIndex < texts.size(); ++textIndex) {
            // Empty texts between separators produce no annotation.
            if (texts[textIndex].isEmpty())
                continue;
            out->append(EdfAnnotation{onset, duration, QString::fromUtf8(texts[textIndex])});
        }
    }
    return result;
}
