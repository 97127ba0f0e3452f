#pragma once

#include "dsp/filters/abstractfilter.h"
#include "dsp/filters/iirfilter.h"

#include <QVector>

// Single-biquad notch (band-reject) filter for mains interference, run in double precision. R = 1 -
// 3|width|/rate sets the pole radius, so the rejected band is roughly `width` hertz wide. A notch at 0 Hz (or
// at a multiple of the sampling rate) has no finite design and is left out: the filter then passes samples
// through.
class NotchFilter : public AbstractFilter
{
    Q_OBJECT
public:
    NotchFilter(float sampleRate, float centre, float width, QObject* parent = nullptr);
    ~NotchFilter() override;

    // Fills b and a (a0 = 1) for BandStop, or the band-pass form of the same recipe for BandPass.
    // Returns false, leaving both empty, when no finite design exists.
    static bool Calculate(QVector<float>* b, QVector<float>* a, FilterTypeEnum type, float sampleRate,
                          float centre, float width);
    // The same recipe before rounding to float; the filter itself runs on these values.
    static bool design(QVector<double>* b, QVector<double>* a, FilterTypeEnum type, float sampleRate,
                       float centre, float width);

    FilterTypeEnum filterType() const { return BandStop; }
    bool hasFilter() const { return m_filter != nullptr; }
    const IIRFilter* biquad() const { return m_filter; }

public slots:
    void Reset() override;
    float InternalProcess(float x) override;

protected:
    void processBlock(const float* in, float* out, int count, int stride) override;

private:
    IIRFilter* m_filter = nullptr;
};
