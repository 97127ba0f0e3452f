#pragma once

#include "dsp/filters/abstractfilter.h"
#include "dsp/filters/iirfilter.h"

#include <QVector>

// Butterworth low-pass, high-pass or band-pass filter made of up to two cascade stages, each a
// chain of biquads designed by the bilinear transform.
//
// Stability rules (a filter the application builds must never diverge or produce NaN):
//  - an order is raised to the next even number and limited to 20; order 0 passes samples through;
//  - a low-pass at 0 Hz is left out (the design divides by zero there), and so is a low-pass at or
//    above kMaxCutoffFraction of the sampling rate: at Nyquist the design puts a double pole on the
//    unit circle, and just below it the sections drift; such a filter would pass (nearly) every
//    frequency anyway;
//  - a high-pass at 0 Hz is off; at or above kMaxCutoffFraction of the rate it is clamped to it,
//    where the design is still well conditioned up to order 20.
// The sections run in double precision (see IIRFilter); Butter() offers the design rounded to
// float for callers that want the classic interface.
// Butterworth band-stop is not built (notches do band rejection); such a filter passes its input.
class ButterworthFilter : public AbstractFilter
{
    Q_OBJECT
public:
    static constexpr int kMaxOrder = 20;
    static constexpr double kMaxCutoffFraction = 0.49;

    ButterworthFilter(FilterTypeEnum type, int order, float sampleRate, float cutoff1, float cutoff2,
                      QObject* parent = nullptr);
    ~ButterworthFilter() override;

    // Designs one stage: LowPass at cutoff1, HighPass at cutoff2 (any other type gives no
    // sections). Fills *sections with b0 b1 b2 a0 a1 a2 per biquad (b0 = a0 = 1) and *gain with
    // the overall gain. Design arithmetic in double precision.
    static void Butter(QVector<QVector<float>>* sections, float* gain, FilterTypeEnum type, int order,
                       float cutoff1, float cutoff2, float sampleRate);
    // The same design before rounding to float; the filter itself runs on these values.
    static void design(QVector<QVector<double>>* sections, double* gain, FilterTypeEnum type, int order,
                       float cutoff1, float cutoff2, float sampleRate);

    FilterTypeEnum filterType() const { return m_type; }
    bool hasFirstStage() const { return m_first != nullptr; }
    bool hasSecondStage() const { return m_second != nullptr; }
    const IIRFilter* firstStage() const { return m_first; }
    const IIRFilter* secondStage() const { return m_second; }

public slots:
    void Reset() override;
    float InternalProcess(float x) override;

protected:
    void processBlock(const float* in, float* out, int count, int stride) override;

private:
    static IIRFilter* makeStage(FilterTypeEnum type, int order, float cutoff, float sampleRate,
                                QObject* parent);
    static void runStage(IIRFilter* stage, const float* in, float* out, int count, int stride);

    FilterTypeEnum m_type;
    IIRFilter* m_first = nullptr;  // low-pass stage, or the band-pass's high-pass stage
    IIRFilter* m_second = nullptr; // high-pass stage, or the band-pass's low-pass stage
};
