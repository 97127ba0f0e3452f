/*
 * Converts between screen pixels and the trace's physical units, and formats the ruler and axis
 * text. Every function is static and keeps no state; callers feed the pixels per centimetre from
 * pixelsPerCentimetre into the others. Guards written as !(x > 0.0) also reject NaN and return a
 * neutral value instead of dividing by it.
 */
#include "ui/trace/tracegeometry.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

double TraceGeometry::pixelsPerCentimetre(double physicalDpi, bool* fellBack)
{
    // A DPI of exactly 96 also counts as nonsense, so fellBack is set even though the result is
    // unchanged: 96 gives 96 / 2.54 ≈ 37.8 px/cm with *fellBack true.
    const bool nonsense =
        !std::isfinite(physicalDpi) || physicalDpi <= kMinimumBelievableDpi || physicalDpi == kFallbackDpi;
    if (fellBack)
        *fellBack = nonsense;
    const double dpi = nonsense ? kFallbackDpi : physicalDpi;
    return dpi / double(2.54f);
}

double TraceGeometry::pixelsPerSample(double mmPerSecond, double pixelsPerCm, double rate)
{
    if (!(rate > 0.0))
        return 1.0;
    // mm/s × 0.1 gives cm/s, × px/cm gives px/s, and / Hz gives px per sample; 30 mm/s at 37.8
    // px/cm and 250 Hz gives 0.4536.
    return mmPerSecond * 0.1 * pixelsPerCm / rate;
}

int TraceGeometry::minimumPending(double pixelsPerSample)
{
    if (!(pixelsPerSample > 0.0))
        return 2;
    // e.g. 0.4536 px/sample needs ceil(4.41) = 5 samples; at 2 px/sample ceil gives 1, which is
    // raised to 2.
    return std::max(2, int(std::ceil(2.0 / pixelsPerSample)));
}

int TraceGeometry::samplesPerScreen(int width, double pixelsPerSample)
{
    if (!(pixelsPerSample > 0.0) || width <= 0)
        return 0;
    // Truncates: 1000 px at 0.4536 px/sample gives 2204 samples.
    return int(width / pixelsPerSample);
}

double TraceGeometry::visibleSeconds(int width, double pixelsPerCm, double mmPerSecond)
{
    if (!(pixelsPerCm > 0.0) || !(mmPerSecond > 0.0))
        return 0.0;
    // width × 10 / px per cm is millimetres; 1000 px at 37.8 px/cm and 30 mm/s gives about 8.8 s.
    return width * 10.0 / pixelsPerCm / mmPerSecond;
}

double TraceGeometry::pixelsPerMicrovolt(double pixelsPerCm, double microvoltsPerMm)
{
    if (!(microvoltsPerMm > 0.0))
        return 1.0;
    // 10 uV/mm is 100 uV per cm, so 37.8 px/cm gives 0.378 px/uV.
    return pixelsPerCm / (microvoltsPerMm * 10.0);
}

TraceGeometry::Lanes TraceGeometry::lanes(int height, int visibleCount, double pixelsPerCm)
{
    Lanes out;
    if (visibleCount <= 0)
        return out;
    // Dividing by count + 0.5 leaves half a lane spare; the first baseline sits at three quarters
    // of a lane.
    out.laneHeight = height / (visibleCount + 0.5);
    // Snapping needs each lane, computed by integer division, to be taller than a centimetre.
    const bool snap = pixelsPerCm > 0.0 && double(height / visibleCount) > pixelsPerCm;
    const double quarter = pixelsPerCm / 4.0;
    double baseline = 0.75 * out.laneHeight;
    out.baselines.reserve(visibleCount);
    for (int i = 0; i < visibleCount; ++i) {
        // Each baseline is snapped after adding a lane height to the previous snapped one: height
        // 600, 4 lanes and 37.8 px/cm give lanes of 133.3, then baselines 94.5 and floor(227.8 /
        // 9.45) × 9.45 = 226.8.
        if (snap)
            baseline = std::floor(baseline / quarter) * quarter;
        out.baselines.append(baseline);
        baseline += out.laneHeight;
    }
    return out;
}

QVector<double> TraceGeometry::secondLines(int width, double mmPerSecond, double pixelsPerCm)
{
    QVector<double> xs;
    const double step = mmPerSecond * pixelsPerCm / 10.0;
    if (!(step > 0.0))
        return xs;
    // k starts at 1, so no line is drawn at x = 0; 30 mm/s at 37.8 px/cm gives a step of 113.4 px.
    for (int k = 1;; ++k) {
        const double x = k * step;
        if (x >= width)
            break;
        xs.append(x);
    }
    return xs;
}

QString TraceGeometry::timeLabel(int seconds)
{
    // e.g. 125 gives "02:05"; minutes are not wrapped at 60.
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TraceGeometry::microvoltText(double microvolts)
{
    const QString sign = microvolts < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(microvolts);
    // Magnitudes under 1000 are truncated, not rounded: -12.7 gives "-12 uV", 999.9 gives "999 uV"
    // and 1000 gives "1.00 mV".
    if (magnitude < 1000.0)
        return sign + QString::number(qint64(magnitude)) + QLatin1Char(' ') +
               QCoreApplication::translate("Generic", "uV");
    return sign + QString::number(magnitude / 1000.0, 'f', 2) + QLatin1Char(' ') +
           QCoreApplication::translate("Generic", "mV");
}

QString TraceGeometry::timeText(double milliseconds)
{
    // Exactly 1000 still reads "1000 ms". Above 60000, whole seconds are split, so 125000 gives
    // "2m5s", while 60000 itself gives "60.00 s".
    if (milliseconds <= 1000.0)
        return QString::number(qint64(milliseconds)) + QLatin1Char(' ') +
               QCoreApplication::translate("Generic", "ms");
    if (milliseconds > 60000.0) {
        const qint64 seconds = qint64(milliseconds / 1000.0);
        return QString::number(seconds / 60) + QCoreApplication::translate("Generic", "m") +
               QString::number(seconds % 60) + QCoreApplication::translate("Generic", "s");
    }
    return QString::number(milliseconds / 1000.0, 'f', 2) + QLatin1Char(' ') +
           QCoreApplication::translate("Generic", "s");
}

QString TraceGeometry::rulerText(int dx, int dy, double pixelsPerMicrovolt, double pixelsPerSample,
                                 double rate)
{
    QString text;
    // Both distances are truncated to whole units before formatting: dy 40 at 0.378 px/uV gives
    // 105 uV, and dx 100 at 0.4536 px/sample gives 220 samples, which is 880 ms at 250 Hz, so the
    // text is "105 uV, 880 ms".
    if (std::abs(dx) < 3 && std::abs(dy) < 3)
        return text;
    if (std::abs(dy) > 2 && pixelsPerMicrovolt > 0.0)
        text = microvoltText(double(qint64(std::abs(dy) / pixelsPerMicrovolt)));
    if (std::abs(dx) > 2 && pixelsPerSample > 0.0 && rate > 0.0) {
        const qint64 samples = qint64(std::abs(dx) / pixelsPerSample);
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += timeText(samples * 1000.0 / rate);
    }
    return text;
}

QPointF TraceGeometry::rulerBoxTopLeft(QPointF p, QPointF c, QSizeF box)
{
    // With the cursor at or below the press, the box's bottom lines up with the lower point. It
    // goes left of both points when the cursor is to the left, unless that passes x = 0; then it
    // goes right of both, with its top on the upper point.
    if (c.y() >= p.y()) {
        if (c.x() < p.x()) {
            const double left = std::min(p.x(), c.x()) - box.width();
            if (left < 0)
                return {std::max(p.x(), c.x()), std::min(p.y(), c.y())};
            return {left, std::max(p.y(), c.y()) - box.height()};
        }
        return {std::max(p.x(), c.x()), std::max(p.y(), c.y()) - box.height()};
    }
    // With the cursor above the press, the box sits above the upper point, starting at the
    // leftmost x.
    return {std::min(p.x(), c.x()), std::min(p.y(), c.y()) - box.height()};
}

QColor TraceGeometry::channelColour(int index, const QString& name)
{
    static const QRgb palette[] = {0x115599, 0x119999, 0x119944, 0x885544, 0x991155, 0x661199};
    if (name == QLatin1String("ECG"))
        return QColor(0xcc4444);
    const int n = int(sizeof(palette) / sizeof(palette[0]));
    // The double modulo keeps negative indices in range: -1 maps to the last of the six entries,
    // and indices repeat every six.
    return QColor(palette[((index % n) + n) % n]);
}
