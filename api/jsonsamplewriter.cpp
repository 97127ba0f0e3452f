#include "jsonsamplewriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <cstring>

namespace {

// "00" … "99": two digits per division halves the divisions of a number.
constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

// Writes value's decimal digits ending just before `end`; returns where they start.
char* writeDigitsBackwards(char* end, quint32 value)
{
    while (value >= 100) {
        const quint32 pair = (value % 100) * 2;
        value /= 100;
        end -= 2;
        std::memcpy(end, digitPairs + pair, 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, digitPairs + value * 2, 2);
    } else {
        *--end = char('0' + value);
    }
    return end;
}

int digitCount(quint32 value)
{
    // Most samples are below a thousand microvolts.
    if (value < 10)
        return 1;
    if (value < 100)
        return 2;
    if (value < 1000)
        return 3;
    int count = 4;
    for (value /= 10000; value > 0; value /= 10)
        ++count;
    return count;
}

} // namespace

char* JsonSampleWriter::writeFast(char* to, float sample)
{
    const float scaled = sample * 100.0f;
    if (!std::isfinite(scaled)) {
        std::memcpy(to, "null", 4);
        return to + 4;
    }
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return nullptr;
    const qint32 hundredths = static_cast<qint32>(scaled);
    // The double hundredths / 100.0 is the one nearest to the decimal with two places, and no
    // shorter decimal reaches it, so the shortest round-trip text QJsonDocument writes is exactly
    // that decimal: whole values (stored as integers by QJsonValue) without a point, others with
    // their fraction's trailing zero dropped, never with an exponent in this range.
    const quint32 magnitude =
        hundredths < 0 ? quint32(0) - quint32(hundredths) : quint32(hundredths);
    const quint32 whole = magnitude / 100;
    const quint32 fraction = magnitude % 100;
    // Straight into place, few branches (the signs and fractions of a signal are unpredictable):
    // sign, whole digits, then the point and both fraction digits always written and the end put
    // after what the number shows.
    *to = '-';
    to += hundredths < 0;
    to += digitCount(whole);
    writeDigitsBackwards(to, whole);
    to[0] = '.';
    std::memcpy(to + 1, digitPairs + fraction * 2, 2);
    return to + (fraction == 0 ? 0 : fraction % 10 == 0 ? 2 : 3);
}

void JsonSampleWriter::appendGeneral(QByteArray& out, float sample)
{
    // Beyond the 32-bit range of hundredths: the same cut toward zero in double precision, written
    // by Qt itself (integers and exponents have their own rules there).
    const double value = std::trunc(static_cast<double>(sample) * 100.0) / 100.0;
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(text.constData() + 1, text.size() - 2); // without the brackets
}

void JsonSampleWriter::appendSample(QByteArray& out, float sample)
{
    char text[maxSampleLength];
    if (const char* end = writeFast(text, sample))
        out.append(text, int(end - text));
    else
        appendGeneral(out, sample);
}

void JsonSampleWriter::appendChannelWise(QByteArray& out, const QVector<QVector<float>>& channelWise)
{
    out.append('[');
    for (int c = 0; c < channelWise.size(); ++c) {
        const QVector<float>& channel = channelWise[c];
        // Write into the array's own storage: room for the longest fast sample and its comma each,
        // cut back to what was written afterwards.
        int used = out.size();
        out.resize(used + 2 + channel.size() * (maxSampleLength + 1) + 1);
        char* to = out.data() + used;
        if (c > 0)
            *to++ = ',';
        *to++ = '[';
        for (int i = 0; i < channel.size(); ++i) {
            if (i > 0)
                *to++ = ',';
            char* const end = writeFast(to, channel[i]);
            if (end) {
                to = end;
                continue;
            }
            // Rare: a general number of any length; the rest of the channel is written after it.
            used = int(to - out.data());
            out.resize(used);
            appendGeneral(out, channel[i]);
            used = out.size();
            out.resize(used + (channel.size() - i) * (maxSampleLength + 1) + 1);
            to = out.data() + used;
        }
        *to++ = ']';
        out.resize(int(to - out.data()));
    }
    out.append(']');
}
