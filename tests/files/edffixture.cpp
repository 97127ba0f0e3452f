/*
 * Lays out an EDF or BDF file from the fixture's fields: a 256-byte header, then the per-signal
 * fields grouped field by field, then each record holding every signal's samples in signal order.
 * tal and physical are static helpers that tests use to fill tals and to compute expected values.
 */
#include "edffixture.h"

namespace {

QByteArray fit(const QByteArray& text, int width)
{
    // Cut, then padded with spaces, so every field is exactly width bytes: fit("12345", 4) gives
    // "1234".
    return text.left(width).leftJustified(width, ' ');
}

} // namespace

QByteArray EdfFixture::tal(double onset, const QByteArray& text, const QByteArray& duration)
{
    QByteArray t = (onset >= 0 ? "+" : "") + QByteArray::number(onset, 'g', 12);
    if (!duration.isEmpty())
        t += '\x15' + duration;
    t += '\x14' + text + '\x14';
    t += '\0';
    return t;
}

double EdfFixture::physical(const FixtureSignal& s, int digital)
{
    const double pmin = s.physicalMin.toDouble();
    const double pmax = s.physicalMax.toDouble();
    const double dmin = s.digitalMin.toDouble();
    const double dmax = s.digitalMax.toDouble();
    // With the default signal, digital 2047 gives -100 + 4095 * 200 / 4095 = 100.
    return pmin + (digital - dmin) * (pmax - pmin) / (dmax - dmin);
}

QByteArray EdfFixture::build() const
{
    const int ns = signalList.size();
    QByteArray h;
    // The split literal keeps "B" from being read as part of the \xFF hex escape.
    h += bdf ? QByteArray("\xFF"
                          "BIOSEMI",
                          8)
             : fit("0", 8);
    h += fit(patient, 80);
    h += fit(recording, 80);
    h += fit(date, 8);
    h += fit(time, 8);
    // 256 bytes plus 256 per signal: two signals give 768.
    h += fit(QByteArray::number(256 * (ns + 1)), 8);
    h += fit(reserved, 44);
    h += fit(recordCount.isEmpty() ? QByteArray::number(records()) : recordCount, 8);
    h += fit(duration, 8);
    h += fit(QByteArray::number(ns), 4);
    for (const auto& s : signalList)
        h += fit(s.label, 16);
    for (int i = 0; i < ns; ++i)
        h += fit("", 80);
    for (const auto& s : signalList)
        h += fit(s.dimension, 8);
    for (const auto& s : signalList)
        h += fit(s.physicalMin, 8);
    for (const auto& s : signalList)
        h += fit(s.physicalMax, 8);
    for (const auto& s : signalList)
        h += fit(s.digitalMin, 8);
    for (const auto& s : signalList)
        h += fit(s.digitalMax, 8);
    for (const auto& s : signalList)
        h += fit(s.prefilter, 80);
    for (const auto& s : signalList)
        h += fit(QByteArray::number(s.samplesPerRecord), 8);
    for (int i = 0; i < ns; ++i)
        h += fit("", 32);
    const int bps = bdf ? 3 : 2;
    for (int r = 0; r < records(); ++r) {
        for (int s = 0; s < ns; ++s) {
            const FixtureSignal& sig = signalList[s];
            if (sig.annotation) {
                QByteArray a = tals.value(r).value(s);
                a = a.left(sig.samplesPerRecord * bps);
                // A missing TAL comes back empty and is padded with NULs to samplesPerRecord * bps
                // bytes.
                h += a + QByteArray(sig.samplesPerRecord * bps - a.size(), '\0');
                continue;
            }
            for (int i = 0; i < sig.samplesPerRecord; ++i) {
                const int v = digital[r].value(s).value(i);
                // Little-endian low bytes of the value: -1 is stored as FF FF, or FF FF FF in BDF.
                h += char(v & 0xFF);
                h += char((v >> 8) & 0xFF);
                if (bdf)
                    h += char((v >> 16) & 0xFF);
            }
        }
    }
    return h;
}
