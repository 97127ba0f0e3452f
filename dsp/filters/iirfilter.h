#pragma once

#include "dsp/filters/abstractfilter.h"

#include <QVector>

// An infinite-impulse-response filter in one of two forms:
//  - direct form I: numerator b and denominator a, normalised so that a0 = 1, with input and
//    output histories of the same lengths (single precision);
//  - cascade: an ordered list of owned direct-form sections and an overall gain applied to the
//    last section's output.
class IIRFilter : public AbstractFilter
{
    Q_OBJECT
public:
    // Direct form. Takes over both vectors (they are left empty); a0 must not be 0.
    IIRFilter(QVector<float>* b, QVector<float>* a, QObject* parent = nullptr);
    // Cascade form. Each section vector of length L holds b in its first L/2 values and a in its
    // last L/2 (b0 b1 b2 a0 a1 a2 for a biquad).
    IIRFilter(QVector<QVector<float>>* sections, float gain, QObject* parent = nullptr);
    ~IIRFilter() override;

    bool isCascade() const { return m_cascade; }
    int sectionCount() const { return m_sections.size(); }
    const IIRFilter* section(int i) const { return m_sections.value(i); }
    float gain() const { return m_gain; }
    const QVector<float>& numerator() const { return m_b; }
    const QVector<float>& denominator() const { return m_a; }

    // Filters in[0], in[stride], ... into out[0], out[stride], ... (in may equal out). The entry
    // point the other filters of the family use, without the argument checks of Process.
    void filterBlock(const float* in, float* out, int count, int stride);

public slots:
    void Reset() override;
    float InternalProcess(float x) override;

protected:
    void processBlock(const float* in, float* out, int count, int stride) override;

private:
    float processDirect(float x);
    void processDirectBlock(const float* in, float* out, int count, int stride);

    // A second-order section keeps its coefficients and state in plain members: the data path
    // then touches no container. x1/x2 and y1/y2 are the previous two inputs and outputs.
    struct Biquad
    {
        float b0, b1, b2, a1, a2;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    bool m_cascade = false;
    bool m_isBiquad = false;
    Biquad m_biquad{};
    // direct form
    QVector<float> m_b;
    QVector<float> m_a;
    QVector<float> m_xh;
    QVector<float> m_yh;
    // cascade form
    QVector<IIRFilter*> m_sections;
    float m_gain = 1.0f;
};
