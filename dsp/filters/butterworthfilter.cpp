#include "dsp/filters/butterworthfilter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

ButterworthFilter::ButterworthFilter(FilterTypeEnum type, int order, float sampleRate, float cutoff1,
                                     float cutoff2, QObject* parent)
    : AbstractFilter(IIR, QStringLiteral("ButterworthFilter"), parent), m_type(type)
{
    const float nyquist = sampleRate > 0.0f ? sampleRate / 2.0f : 0.0f;
    cutoff1 = std::clamp(cutoff1, 0.0f, nyquist);
    cutoff2 = std::clamp(cutoff2, 0.0f, nyquist);
    switch (type) {
    case LowPass: m_first = makeStage(LowPass, order, cutoff1, sampleRate, this); break;
    case HighPass: m_second = makeStage(HighPass, order, cutoff2, sampleRate, this); break;
    case BandPass:
        m_first = makeStage(HighPass, order, cutoff1, sampleRate, this);
        m_second = makeStage(LowPass, order, cutoff2, sampleRate, this);
        break;
    default: break;
    }
}

ButterworthFilter::~ButterworthFilter() = default; // stages are children

IIRFilter* ButterworthFilter::makeStage(FilterTypeEnum type, int order, float cutoff, float sampleRate,
                                        QObject* parent)
{
    QVector<QVector<double>> sections;
    double gain = 1.0;
    design(&sections, &gain, type, order, cutoff, cutoff, sampleRate);
    if (sections.isEmpty())
        return nullptr; // left out: passes samples through
    return new IIRFilter(sections, gain, parent);
}

void ButterworthFilter::Butter(QVector<QVector<float>>* sections, float* gain, FilterTypeEnum type, int order,
                               float cutoff1, float cutoff2, float sampleRate)
{
    if (!sections || !gain)
        return;
    QVector<QVector<double>> exact;
    double g = 1.0;
    design(&exact, &g, type, order, cutoff1, cutoff2, sampleRate);
    sections->clear();
    sections->reserve(exact.size());
    for (const QVector<double>& sec : qAsConst(exact)) {
        QVector<float> f;
        for (double v : sec)
            f.append(float(v));
        sections->append(f);
    }
    *gain = float(g);
}

void ButterworthFilter::design(QVector<QVector<double>>* sections, double* gain, FilterTypeEnum type,
                               int order, float cutoff1, float cutoff2, float sampleRate)
{
    if (!sections || !gain)
        return;
    sections->clear();
    *gain = 1.0;
    if (type != LowPass && type != HighPass)
        return;
    if (!(sampleRate > 0.0f) || order <= 0)
        return;

    double cutoff = type == LowPass ? cutoff1 : cutoff2;
    const double fs = sampleRate;
    if (!(cutoff > 0.0))
        return; // 0 Hz means off
    if (type == LowPass && cutoff >= kMaxCutoffFraction * fs)
        return; // would pass (nearly) everything, and the design is not stable there
    if (type == HighPass)
        cutoff = std::min(cutoff, kMaxCutoffFraction * fs);

    const int n = std::min(order + (order % 2), kMaxOrder);
    const int sectionCount = n / 2;
    // A Butterworth high-pass has the poles of the low-pass at the same cutoff (s -> 1/s maps the
    // pole circle onto itself) and its zeros at 0 Hz. Designing it from those poles directly,
    // instead of from a low-pass prototype at (rate - cutoff) and the low-pass-to-high-pass
    // transform, gives the same filter but keeps the coefficients accurate to a few units in the
    // last place: the transform's alpha lies within about (pi cutoff / rate)^2 of -1, so at 0.5 Hz
    // and 1000 Hz it loses five decimal digits, which a large electrode offset turns into a
    // visible error.
    const double t = std::tan(kPi * cutoff / fs);

    sections->reserve(sectionCount);
    double g = 1.0;
    for (int k = 0; k < sectionCount; ++k) {
        const double theta = (2.0 * k + 1.0) * kPi / (2.0 * n);
        const double re = -t * std::cos(theta);
        const double im = t * std::sin(theta);
        const double d = (1.0 - re) * (1.0 - re) + im * im;
        const double zr = (1.0 - re * re - im * im) / d;
        const double zi = 2.0 * im / d;
        const double a1 = -2.0 * zr, a2 = zr * zr + zi * zi;
        if (type == LowPass) {
            // (1, 2, 1) zeros at Nyquist, unit gain at 0 Hz
            g *= (1.0 + a1 + a2) / 4.0;
            sections->append({1.0, 2.0, 1.0, 1.0, a1, a2});
        } else {
            // (1, -2, 1) zeros at 0 Hz, unit gain at Nyquist
            g *= (1.0 - a1 + a2) / 4.0;
            sections->append({1.0, -2.0, 1.0, 1.0, a1, a2});
        }
    }
    *gain = g;
}

void ButterworthFilter::Reset()
{
    if (m_first)
        m_first->Reset();
    if (m_second)
        m_second->Reset();
}

float ButterworthFilter::InternalProcess(float x)
{
    switch (m_type) {
    case LowPass: return m_first ? m_first->InternalProcess(x) : x;
    case HighPass: return m_second ? m_second->InternalProcess(x) : x;
    case BandPass:
        if (m_first)
            x = m_first->InternalProcess(x);
        return m_second ? m_second->InternalProcess(x) : x;
    default: return x;
    }
}

void ButterworthFilter::runStage(IIRFilter* stage, const float* in, float* out, int count, int stride)
{
    stage->filterBlock(in, out, count, stride);
}

void ButterworthFilter::processBlock(const float* in, float* out, int count, int stride)
{
    IIRFilter* stages[2] = {nullptr, nullptr};
    if (m_type == LowPass)
        stages[0] = m_first;
    else if (m_type == HighPass)
        stages[0] = m_second;
    else if (m_type == BandPass) {
        stages[0] = m_first;
        stages[1] = m_second;
    }
    const float* src = in;
    bool any = false;
    for (IIRFilter* s : stages) {
        if (!s)
            continue;
        runStage(s, src, out, count, stride);
        src = out;
        any = true;
    }
    if (!any && in != out)
        for (int i = 0; i < count; ++i)
            out[i * stride] = in[i * stride];
}
