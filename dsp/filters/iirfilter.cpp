#include "dsp/filters/iirfilter.h"

#include <QDebug>

IIRFilter::IIRFilter(QVector<float>* b, QVector<float>* a, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("IIRFilter"), parent)
{
    if (b)
        m_b.swap(*b);
    if (a)
        m_a.swap(*a);
    // A filter without a usable a0 would divide by zero; it degrades to the identity instead.
    if (m_a.isEmpty() || m_a.first() == 0.0f || m_b.isEmpty()) {
        if (!m_b.isEmpty() || !m_a.isEmpty())
            qDebug() << "IIRFilter: invalid coefficients, passing samples through";
        m_b = {1.0f};
        m_a = {1.0f};
    }
    const float a0 = m_a.first();
    for (float& v : m_b)
        v /= a0;
    for (float& v : m_a)
        v /= a0;
    if (m_b.size() == 3 && m_a.size() == 3) {
        // Biquads keep their state in m_biquad; the history vectors serve the other orders only.
        m_isBiquad = true;
        m_biquad = {m_b[0], m_b[1], m_b[2], m_a[1], m_a[2]};
    } else {
        m_xh.fill(0.0f, m_b.size());
        m_yh.fill(0.0f, m_a.size());
    }
}

IIRFilter::IIRFilter(QVector<QVector<float>>* sections, float gain, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("IIRFilter"), parent), m_cascade(true), m_gain(gain)
{
    if (!sections)
        return;
    m_sections.reserve(sections->size());
    for (const QVector<float>& s : qAsConst(*sections)) {
        const int half = s.size() / 2;
        QVector<float> b = s.mid(0, half);
        QVector<float> a = s.mid(half, half);
        m_sections.append(new IIRFilter(&b, &a, this));
    }
}

IIRFilter::~IIRFilter() = default; // sections are children

void IIRFilter::Reset()
{
    m_xh.fill(0.0f);
    m_yh.fill(0.0f);
    m_biquad.x1 = m_biquad.x2 = m_biquad.y1 = m_biquad.y2 = 0.0f;
    for (IIRFilter* s : qAsConst(m_sections))
        s->Reset();
}

// Direct form I in single precision. The order of the accumulation (b0*x, then the older inputs
// from the oldest, then the older outputs from the oldest) is the same in the biquad paths, so
// sample-by-sample and block processing give bit-identical results.
inline float IIRFilter::processDirect(float x)
{
    if (m_isBiquad) {
        Biquad& q = m_biquad;
        float acc = q.b0 * x;
        acc += q.b2 * q.x2;
        acc += q.b1 * q.x1;
        acc -= q.a2 * q.y2;
        acc -= q.a1 * q.y1;
        q.x2 = q.x1;
        q.x1 = x;
        q.y2 = q.y1;
        q.y1 = acc;
        return acc;
    }
    const int nb = m_b.size();
    const int na = m_a.size();
    const float* b = m_b.constData();
    const float* a = m_a.constData();
    float* xh = m_xh.data();
    float* yh = m_yh.data();
    float acc = b[0] * x;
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
            out[i * stride] = processDirect(in[i * stride]);
        return;
    }
    const float b0 = m_biquad.b0, b1 = m_biquad.b1, b2 = m_biquad.b2;
    const float a1 = m_biquad.a1, a2 = m_biquad.a2;
    float x1 = m_biquad.x1, x2 = m_biquad.x2;
    float y1 = m_biquad.y1, y2 = m_biquad.y2;
    for (int i = 0; i < count; ++i) {
        const float x = in[i * stride];
        float acc = b0 * x;
        acc += b2 * x2;
        acc += b1 * x1;
        acc -= a2 * y2;
        acc -= a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = acc;
        out[i * stride] = acc;
    }
    m_biquad.x1 = x1;
    m_biquad.x2 = x2;
    m_biquad.y1 = y1;
    m_biquad.y2 = y2;
}

float IIRFilter::InternalProcess(float x)
{
    if (!m_cascade)
        return processDirect(x);
    for (IIRFilter* s : qAsConst(m_sections))
        x = s->processDirect(x);
    return x * m_gain;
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
    if (m_sections.isEmpty()) {
        for (int i = 0; i < count; ++i)
            out[i * stride] = in[i * stride] * m_gain;
        return;
    }
    // Section after section over the whole block: the same arithmetic as sample by sample.
    const float* src = in;
    for (IIRFilter* s : qAsConst(m_sections)) {
        s->processDirectBlock(src, out, count, stride);
        src = out;
    }
    if (m_gain != 1.0f)
        for (int i = 0; i < count; ++i)
            out[i * stride] *= m_gain;
}
