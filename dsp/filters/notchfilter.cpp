/*
 * Builds a single-biquad notch, or its band-pass complement, from a centre and a width, and runs
 * it through an owned IIRFilter in double precision. design() computes the coefficients,
 * Calculate() rounds them to float for callers, and the constructor hands the double values to the
 * filter. When design fails no filter exists, and both processing paths pass samples through
 * unchanged.
 */
#include "dsp/filters/notchfilter.h"

#include <algorithm>
#include <cmath>

NotchFilter::NotchFilter(float sampleRate, float centre, float width, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("NotchFilter"), parent)
{
    QVector<double> b, a;
    if (design(&b, &a, BandStop, sampleRate, centre, width))
        m_filter = new IIRFilter(b, a, this);
}

NotchFilter::~NotchFilter() = default; // the biquad is a child

bool NotchFilter::Calculate(QVector<float>* b, QVector<float>* a, FilterTypeEnum type, float sampleRate,
                            float centre, float width)
{
    if (!b || !a)
        return false;
    QVector<double> bd, ad;
    const bool ok = design(&bd, &ad, type, sampleRate, centre, width);
    b->clear();
    a->clear();
    for (double v : qAsConst(bd))
        b->append(float(v));
    for (double v : qAsConst(ad))
        a->append(float(v));
    return ok;
}

bool NotchFilter::design(QVector<double>* b, QVector<double>* a, FilterTypeEnum type, float sampleRate,
                         float centre, float width)
{
    if (!b || !a)
        return false;
    b->clear();
    a->clear();
    // Written as !(x > 0) so that a NaN rate or centre fails as well.
    if (!(sampleRate > 0.0f) || !(centre > 0.0f) || !std::isfinite(centre) || !std::isfinite(width))
        return false;
    constexpr double kPi = 3.14159265358979323846;
    // A radius outside [0, 1) would put the poles on or outside the unit circle.
    const double r = std::clamp(1.0 - 3.0 * std::fabs(double(width)) / sampleRate, 0.0, 0.9999);
    const double phi = 2.0 * kPi * centre / sampleRate;
    const double c = std::cos(phi);
    const double denom = 2.0 - 2.0 * c;
    // Near 0 Hz, or near a multiple of the rate, cos(phi) approaches 1 and k would blow up.
    if (denom < 1e-12)
        return false;
    // k sets the DC gain to 1: at z = 1 the numerator sums to k(2 - 2c) and the denominator to 1 -
    // 2rc + r².
    const double k = (1.0 - 2.0 * r * c + r * r) / denom;
    if (type == BandPass)
        *b = {1.0 - k, 2.0 * (k - r) * c, r * r - k};
    else
        *b = {k, -2.0 * k * c, k};
    *a = {1.0, -2.0 * r * c, r * r};
    return true;
}

void NotchFilter::Reset()
{
    if (m_filter)
        m_filter->Reset();
}

float NotchFilter::InternalProcess(float x)
{
    return m_filter ? m_filter->InternalProcess(x) : x;
}

void NotchFilter::processBlock(const float* in, float* out, int count, int stride)
{
    if (!m_filter) {
        if (in != out)
            for (int i = 0; i < count; ++i)
                out[i * stride] = in[i * stride];
        return;
    }
    m_filter->filterBlock(in, out, count, stride);
}
