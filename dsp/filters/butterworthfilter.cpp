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
    QVector<QVector<float>> sections;
    float gain = 1.0f;
    Butter(&sections, &gain, type, order, cutoff, cutoff, sampleRate);
    if (sections.isEmpty())
        return nullptr; // left out: passes samples through
    return new IIRFilter(&sections, gain, parent);
}

void ButterworthFilter::Butter(QVector<QVector<float>>* sections, float* gain, FilterTypeEnum type, int order,
                               float cutoff1, float cutoff2, float sampleRate)
{
    if (!sections || !gain)
        return;
    sections->clear();
    *gain = 1.0f;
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
    const double w = type == LowPass ? cutoff / fs : (fs - cutoff) / fs;
    const double t = std::tan(kPi * w);

    QVector<QVector<double>> design;
    design.reserve(sectionCount);
    for (int k = 0; k < sectionCount; ++k) {
        const double theta = (2.0 * k + 1.0) * kPi / (2.0 * n);
        const double re = -t * std::cos(theta);
        const double im = t * std::sin(theta);
        const double d = (1.0 - re) * (1.0 - re) + im * im;
        const double zr = (1.0 - re * re - im * im) / d;
        const double zi = 2.0 * im / d;
        const double a0 = 1.0, a1 = -2.0 * zr, a2 = zr * zr + zi * zi;
        const double s = (a0 + a1 + a2) / 4.0;
        design.append({s, 2.0 * s, s, a0, a1, a2});
    }
    if (type == HighPass)
        FilterTransform(&design, HighPass, w, cutoff / fs);

    double g = 1.0;
    sections->reserve(design.size());
    for (QVector<double>& sec : design) {
        const double b0 = sec[0];
        g *= b0;
        sections->append(
            {1.0f, float(sec[1] / b0), float(sec[2] / b0), float(sec[3]), float(sec[4]), float(sec[5])});
    }
    *gain = float(g);
}

int ButterworthFilter::FilterTransform(QVector<QVector<double>>* sections, FilterTypeEnum type, double wc,
                                       double wd)
{
    if (type == LowPass || type == HighPass) {
        double alpha;
        double sign; // z^-1 -> sign * (z^-1 - sign*alpha) / (1 - sign*alpha z^-1)
        if (type == HighPass) {
            alpha = -std::cos(kPi * (wc + wd)) / std::cos(kPi * (wc - wd));
            sign = -1.0; // z^-1 -> -(z^-1 + alpha) / (1 + alpha z^-1)
        } else {
            alpha = std::sin(kPi * (wc - wd)) / std::sin(kPi * (wc + wd));
            sign = 1.0; // z^-1 -> (z^-1 - alpha) / (1 - alpha z^-1)
        }
        // With u = sign*(z + q)/(1 + q z), q = -sign*alpha, multiplying by (1 + q z)^2:
        //   c0 + c1 u + c2 u^2 -> c0 (1 + q z)^2 + sign c1 (z + q)(1 + q z) + c2 (z + q)^2
        const double q = -sign * alpha;
        for (QVector<double>& s : *sections) {
            double out[6];
            for (int p = 0; p < 2; ++p) {
                const double c0 = s[3 * p], c1 = s[3 * p + 1], c2 = s[3 * p + 2];
                out[3 * p + 0] = c0 + sign * c1 * q + c2 * q * q;
                out[3 * p + 1] = 2.0 * q * c0 + sign * c1 * (1.0 + q * q) + 2.0 * q * c2;
                out[3 * p + 2] = c0 * q * q + sign * c1 * q + c2;
            }
            const double a0 = out[3];
            for (int i = 0; i < 6; ++i)
                s[i] = out[i] / a0;
        }
        return 3;
    }
    // Band forms are not designed by this filter.
    return 5;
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
