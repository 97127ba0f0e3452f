#pragma once

#include "dsp/filters/abstractfilter.h"

#include <QVector>

// An infinite-impulse-response filter in one of two forms:
//  - direct form I: numerator b and denominator a, normalised so that a0 = 1, with input and
//    output histories of the same lengths;
//  - cascade: an ordered list of owned direct-form sections and an overall gain applied to the
//    last section's output.
//
// Samples go in and out as float, but coefficients, histories and the values passed from section
// to section are double. Electrodes without a DC-blocking input stage (dry and active ones) carry
// offsets of hundreds of millivolts; in single precision a low high-pass (0.5 Hz at 1000 Hz) then
// leaves an error of about 10 uV rms on an EEG of a few tens of uV, because the section states
// hold the offset with a resolution of a few hundredths of a microvolt and the poles next to
// z = 1 amplify that rounding. In double precision the error is far below a microvolt.
class IIRFilter : public AbstractFilter
{
    Q_OBJECT
public:
    // Direct form. Takes over both vectors (they are left empty); a0 must not be 0.
    IIRFilter(QVector<float>* b, QVector<float>* a, QObject* parent = nullptr);
    // Direct form from double-precision coefficients (copied); a0 must not be 0.
    IIRFilter(const QVector<double>& b, const QVector<double>& a, QObject* parent = nullptr);
    // Cascade form. Each section vector of length L holds b in its first L/2 values and a in its
    // last L/2 (b0 b1 b2 a0 a1 a2 for a biquad).
    IIRFilter(QVector<QVector<float>>* sections, float gain, QObject* parent = nullptr);
    // Cascade form from a double-precision design, laid out as above.
    IIRFilter(const QVector<QVector<double>>& sections, double gain, QObject* parent = nullptr);
    ~IIRFilter() override;

    bool isCascade() const { return m_cascade; }
    int sectionCount() const { return m_sections.size(); }
    const IIRFilter* section(int i) const { return m_sections.value(i); }
    float gain() const { return float(m_gain); }
    double gainD() const { return m_gain; }
    // The coefficients rounded to float, for display and analysis; the filter runs on
    // numeratorD() and denominatorD().
    const QVector<float>& numerator() const { return m_b; }
    const QVector<float>& denominator() const { return m_a; }
    const QVector<double>& numeratorD() const { return m_bd; }
    const QVector<double>& denominatorD() const { return m_ad; }

    // Filters in[0], in[stride], ... into out[0], out[stride], ... (in may equal out). The entry
    // point the other filters of the family use, without the argument checks of Process.
    void filterBlock(const float* in, float* out, int count, int stride);

public slots:
    void Reset() override;
    float InternalProcess(float x) override;

protected:
    void processBlock(const float* in, float* out, int count, int stride) override;

private:
    void setCoefficients(QVector<double> b, QVector<double> a);
    void addSection(const QVector<double>& section);
    double processDirect(double x);
    void processDirectBlock(const float* in, float* out, int count, int stride);

    // A second-order section keeps its coefficients and state in plain members: the data path
    // then touches no container. x1/x2 and y1/y2 are the previous two inputs and outputs.
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        // Direct form I; the order of the accumulation is the same on every path, so that
        // sample-by-sample and block processing give bit-identical results.
        double step(double x)
        {
            double acc = b0 * x;
            acc += b2 * x2;
            acc += b1 * x1;
            acc -= a2 * y2;
            acc -= a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = acc;
            return acc;
        }
    };

    bool m_cascade = false;
    bool m_isBiquad = false;
    Biquad m_biquad{};
    // direct form
    QVector<float> m_b;
    QVector<float> m_a;
    QVector<double> m_bd;
    QVector<double> m_ad;
    QVector<double> m_xh;
    QVector<double> m_yh;
    // cascade form
    QVector<IIRFilter*> m_sections;
    // True when every section is a biquad: the block path then runs them on plain structures.
    bool m_allBiquads = true;
    double m_gain = 1.0;
};
