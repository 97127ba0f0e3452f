#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVector>

// The arithmetic of the signal trace view, kept free of widgets so that it can be checked
// against hand-computed values. Units: pixels, millimetres per second (horizontal scale),
// microvolts per millimetre (vertical scale), Hz, milliseconds.
class TraceGeometry
{
public:
    // The dots per inch below which (or exactly 96, what Xvfb and many VMs report whatever the
    // glass) a screen's physical DPI is not believed.
    static constexpr double kMinimumBelievableDpi = 50.0;
    static constexpr double kFallbackDpi = 96.0;

    // Pixels per centimetre from a physical DPI. The inch is taken in single precision
    // (2.5399999618530273) like the rest of the program's centimetre grid. A nonsense DPI falls
    // back to 96; *fellBack tells the caller so that it can say so.
    static double pixelsPerCentimetre(double physicalDpi, bool* fellBack = nullptr);

    static double pixelsPerSample(double mmPerSecond, double pixelsPerCm, double rate);
    // The fewest pending samples worth a repaint: two pixels of sweep, at least two samples.
    static int minimumPending(double pixelsPerSample);
    static int samplesPerScreen(int width, double pixelsPerSample);
    static double visibleSeconds(int width, double pixelsPerCm, double mmPerSecond);
    static double pixelsPerMicrovolt(double pixelsPerCm, double microvoltsPerMm);

    // y of a sample in a lane, clamped into the view so that huge values stay visible.
    static double sampleY(double baseline, float microvolts, double pixelsPerMicrovolt, double channelScale,
                          int height)
    {
        const double y = baseline - double(microvolts) * pixelsPerMicrovolt * channelScale;
        return y < 0.0 ? 0.0 : (y > height ? double(height) : y);
    }

    struct Lanes
    {
        double laneHeight = 0;
        QVector<double> baselines;
    };
    // Lane height and baselines of `visibleCount` lanes; on a view tall enough, baselines are
    // snapped down to quarter centimetres so that they sit on the grid.
    static Lanes lanes(int height, int visibleCount, double pixelsPerCm);

    // x of the one-second lines (k = 1, 2, ... while x < width).
    static QVector<double> secondLines(int width, double mmPerSecond, double pixelsPerCm);
    // "mm:ss" of a whole number of seconds.
    static QString timeLabel(int seconds);

    // "-12 uV", "1.50 mV" (units translated in "Generic").
    static QString microvoltText(double microvolts);
    // "440 ms", "1.50 s", "2m5s".
    static QString timeText(double milliseconds);

    // The ruler's reading for a drag of (dx, dy) pixels; empty below three pixels each way.
    static QString rulerText(int dx, int dy, double pixelsPerMicrovolt, double pixelsPerSample, double rate);
    // Top-left corner of the ruler's text box for press point p and cursor c.
    static QPointF rulerBoxTopLeft(QPointF p, QPointF c, QSizeF box);

    // Pen colour of channel `index` (block order); "ECG" has its own colour.
    static QColor channelColour(int index, const QString& name);
};
