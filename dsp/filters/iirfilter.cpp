#include "dsp/filters/iirfilter.h"

#include <QDebug>

#include <algorithm>

IIRFilter::IIRFilter(QVector<float>* b, QVector<float>* a, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("IIRFilter"), parent)
{
    QVector<double> bd, ad;
    if (b) {
        for (float v : qAsConst(*b))
            bd.append(v);
        b->clear();
    }
    if (a) {
        for (float v : qAsConst(*a))
            ad.append(v);
        a->clear();
    }
    setCoefficients(std::move(bd), std::move(ad));
}

IIRFilter::IIRFilter(const QVector<double>& b, const QVector<double>& a, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("IIRFilter"), parent)
{
    setCoefficients(b, a);
}

IIRFilter::IIRFilter(QVector<QVector<float>>* sections, float gain, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("IIRFilter"), parent), m_cascade(true), m_gain(gain)
{
    if (!sections)
        return;
    m_sections.reserve(sections->size());
    for (const QVector<float>& s : qAsConst(*sections)) {
        QVector<double> d;
        d.reserve(s.size());
        for (float v : s)
            d.append(v);
        addSection(d);
    }
}

IIRFilter::IIRFilter(const QVector<QVector<double>>& sections, double gain, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("IIRFilter"), parent), m_cascade(true), m_gain(gain)
{
    m_sections.reserve(sections.size());
    for (const QVector<double>& s : sections)
        addSection(s);
}

IIRFilter::~IIRFilter() = default; // sections are children

void IIRFilter::addSection(const QVector<double>& s)
{
    const int half = s.size() / 2;
    auto* section = new IIRFilter(s.mid(0, half), s.mid(half, half), this);
    m_allBiquads = m_allBiquads && section->m_isBiquad;
    m_sections.append(section);
}

void IIRFilter::setCoefficients(QVector<double> b, QVector<double> a)
{
    // A filter without a usable a0 would divide by zero; it degrades to the identity instead.
    if (a.isEmpty() || a.first() == 0.0 || b.isEmpty()) {
        if (!b.isEmpty() || !a.isEmpty())
            qDebug() << "IIRFilter: invalid coefficients, passing samples through";
        b = {1.0};
        a = {1.0};
    }
    const double a0 = a.first();
    for (double& v : b)
        v /= a0;
    for (double& v : a)
        v /= a0;
    m_bd = b;
    m_ad = a;
    m_b.clear();
    m_a.clear();
    for (double v : qAsConst(m_bd))
        m_b.append(float(v));
    for (double v : qAsConst(m_ad))
        m_a.append(float(v));
    if (m_bd.size() == 3 && m_ad.size() == 3) {
        // Biquads keep their state in m_biquad; the history vectors serve the other orders only.
        m_isBiquad = true;
        m_biquad = {m_bd[0], m_bd[1], m_bd[2], m_ad[1], m_ad[2]};
    } else {
        m_xh.fill(0.0, m_bd.size());
        m_yh.fill(0.0, m_ad.size());
    }
}

void IIRFilter::Reset()
{
    m_xh.fill(0.0);
    m_yh.fill(0.0);
    m_biquad.x1 = m_biquad.x2 = m_biquad.y1 = m_biquad.y2 = 0.0;
    for (IIRFilter* s : qAsConst(m_sections))
        s->Reset();
}

// Direct form I. The general path accumulates in the same order as Biquad::step (b0*x, then the
// older inputs from the oldest, then the older outputs from the oldest).
inline double IIRFilter::processDirect(double x)
{
    if (m_isBiquad)
        return m_biquad.step(x);
    const int nb = m_bd.size();
    const int na = m_ad.size();
    const double* b = m_bd.constData();
    const double* a = m_ad.constData();
    double* xh = m_xh.data();
    double* yh = m_yh.data();
    double acc = b[0] * x;
    for (int i = nb - 1; i >= 1; --i) {
        xh[i] = xh[i - 1];
        acc += b[i] * xh[i];
    }
    xh[0] = x;
    for (int i = na - 1; i >= 1; --i) {
        yh[i] = yh[i - 1];
        acc -= a[i] * yh[i];
    }
    yh[0] = acc;
    return acc;
}

void IIRFilter::processDirectBlock(const float* in, float* out, int count, int stride)
{
    if (!m_isBiquad) {
        for (int i = 0; i < count; ++i)
            out[i * stride] = float(processDirect(in[i * stride]));
        return;
    }
    // A local copy keeps coefficients and state in registers over the block.
    Biquad q = m_biquad;
    for (int i = 0; i < count; ++i)
        out[i * stride] = float(q.step(in[i * stride]));
    m_biquad = q;
}

float IIRFilter::InternalProcess(float x)
{
    if (!m_cascade)
        return float(processDirect(x));
    double v = x;
    for (IIRFilter* s : qAsConst(m_sections))
        v = s->processDirect(v);
    return float(v * m_gain);
}

void IIRFilter::processBlock(const float* in, float* out, int count, int stride)
{
    filterBlock(in, out, count, stride);
}

void IIRFilter::filterBlock(const float* in, float* out, int count, int stride)
{
    if (!m_cascade) {
        processDirectBlock(in, out, count, stride);
        return;
    }
    if (!m_allBiquads) {
        for (int i = 0; i < count; ++i)
            out[i * stride] = InternalProcess(in[i * stride]);
        return;
    }
    // Section after section over a chunk of the block, the values between sections kept in
    // double on the stack: the same arithmetic as sample by sample, without allocating.
    constexpr int kChunk = 256;
    double buf[kChunk];
    for (int start = 0; start < count; start += kChunk) {
        const int n = std::min(kChunk, count - start);
        const float* src = in + qptrdiff(start) * stride;
        float* dst = out + qptrdiff(start) * stride;
        for (int i = 0; i < n; ++i)
            buf[i] = src[i * stride];
        for (IIRFilter* s : qAsConst(m_sections)) {
            Biquad q = s->m_biquad;
            for (int i = 0; i < n; ++i)
                buf[i] = q.step(buf[i]);
            s->m_biquad = q;
        }
        for (int i = 0; i < n; ++i)
            dst[i * stride] = float(buf[i] * m_gain);
    }
}
