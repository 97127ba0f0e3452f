#pragma once

#include <QVector>

// A linear map from a value range onto a pixel range (either may run backwards, as a y axis
// does), with "nice" tick values at 1, 2 or 5 times a power of ten.
class PlotScale
{
public:
    PlotScale() = default;
    PlotScale(double low, double high, double pixelLow, double pixelHigh);

    double low() const { return m_low; }
    double high() const { return m_high; }
    double map(double value) const;
    // The same, held inside the pixel range (values beyond the axis sit on its end).
    double mapClamped(double value) const;

    // Ticks covering [low, high] with at most `maxTicks` steps; empty for an empty or
    // non-finite range.
    static QVector<double> niceTicks(double low, double high, int maxTicks);
    static double niceStep(double span, int maxTicks);

private:
    double m_low = 0;
    double m_high = 1;
    double m_pixelLow = 0;
    double m_pixelHigh = 1;
};
