#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// Base of the sample-by-sample filters. One filter object keeps the state of exactly one channel.
// Samples are single-precision microvolts; no operation allocates on the data path except the
// QVector overload that is handed an empty output vector.
class AbstractFilter : public QObject
{
    Q_OBJECT
public:
    enum ImpulseResponseEnum { FIR = 0, IIR = 1 };
    Q_ENUM(ImpulseResponseEnum)
    enum FilterTypeEnum { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3 };
    Q_ENUM(FilterTypeEnum)

    explicit AbstractFilter(ImpulseResponseEnum kind, const QString& name, QObject* parent = nullptr);

    ImpulseResponseEnum impulseResponse() const { return m_kind; }
    QString filterName() const { return m_name; }

    // out[i] = f(in[i]) for i in [0, count); nothing for count <= 0.
    void Process(float* in, float* out, int count);
    // In place.
    void Process(float* data, int count);
    // In place on data[0], data[stride], ..., count samples.
    void Process(float* data, int count, int stride);
    // A negative count means the whole of *in. An empty *out is resized to count first; a
    // non-empty *out must already hold at least count values.
    void Process(QVector<float>* in, QVector<float>* out, int count);
    // In place; a negative count means the whole vector.
    void Process(QVector<float>* data, int count);

public slots:
    virtual void Reset() = 0;
    virtual float InternalProcess(float x) = 0;

protected:
    // Filters the samples in[0], in[stride], ... into out[0], out[stride], ... in sample order.
    // The default calls InternalProcess per sample; cascades override it to run each section over
    // the whole block in turn, which gives identical results with far fewer indirect calls.
    virtual void processBlock(const float* in, float* out, int count, int stride);

private:
    ImpulseResponseEnum m_kind;
    QString m_name;
};
