/*
 * Maps values linearly onto pixels and picks round tick steps of 1, 2 or 5 times a power of ten
 * for axes.
 */
#include "ui/plots/plotscale.h"

#include <algorithm>
#include <cmath>

PlotScale::PlotScale(double low, double high, double pixelLow, double pixelHigh)
    : m_low(low), m_high(high), m_pixelLow(pixelLow), m_pixelHigh(pixelHigh)
{
}

double PlotScale::map(double value) const
{
    const double span = m_high - m_low;
    // A zero or non-finite span sends every value to pixelLow instead of dividing by zero.
    if (span == 0.0 || !std::isfinite(span))
        return m_pixelLow;
    return m_pixelLow + (value - m_low) / span * (m_pixelHigh - m_pixelLow);
}

double PlotScale::mapClamped(double value) const
{
    if (!std::isfinite(value))
        return m_pixelLow;
    const double p = map(value);
    // pixelHigh may lie below pixelLow, as on y axes mapped from bottom to top, so the clamp
    // bounds are ordered first.
    return std::clamp(p, std::min(m_pixelLow, m_pixelHigh), std::max(m_pixelLow, m_pixelHigh));
}

double PlotScale::niceStep(double span, int maxTicks)
{
    if (!(span > 0.0) || !std::isfinite(span) || maxTicks < 1)
        return 0.0;
    const double raw = span / maxTicks;
    // For example, span 37 with 5 ticks gives raw 7.4 and magnitude 1, and the first multiple at
    // least 7.4 is 10.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * magnitude >= raw * (1 - 1e-9))
            return m * magnitude;
    }
    return 10.0 * magnitude;
}

QVector<double> PlotScale::niceTicks(double low, double high, int maxTicks)
{
    QVector<double> ticks;
    const double step = niceStep(high - low, maxTicks);
    if (step == 0.0)
        return ticks;
    // Starts at the first multiple of step at or above low. The 1e-9 tolerances absorb rounding,
    // and near-zero ticks are snapped to exactly 0.
    const double first = std::ceil(low / step - 1e-9) * step;
    for (double v = first; v <= high + step * 1e-9; v += step)
        ticks.append(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}
