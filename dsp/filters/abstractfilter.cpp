/*
 * Implements the Process overloads of the filter base: each rejects empty or null input, trims the
 * count, and passes a pointer range with a stride to processBlock, whose default runs
 * InternalProcess on each sample in order.
 */
#include "dsp/filters/abstractfilter.h"

AbstractFilter::AbstractFilter(ImpulseResponseEnum kind, const QString& name, QObject* parent)
    : QObject(parent), m_kind(kind), m_name(name)
{
}

void AbstractFilter::Process(float* in, float* out, int count)
{
    if (count <= 0 || !in || !out)
        return;
    processBlock(in, out, count, 1);
}

void AbstractFilter::Process(float* data, int count)
{
    Process(data, data, count);
}

void AbstractFilter::Process(float* data, int count, int stride)
{
    if (count <= 0 || !data || stride <= 0)
        return;
    processBlock(data, data, count, stride);
}

void AbstractFilter::Process(QVector<float>* in, QVector<float>* out, int count)
{
    if (!in || !out)
        return;
    // A count below 0 or beyond the input means the whole input, e.g. 10 on 6 values filters all
    // 6.
    if (count < 0 || count > in->size())
        count = in->size();
    if (count == 0)
        return;
    if (out->isEmpty())
        out->fill(0.0f, count);
    // A shorter non-empty output trims the count, e.g. 6 requested with 4 output values filters 4.
    if (out->size() < count)
        count = out->size();
    processBlock(in->constData(), out->data(), count, 1);
}

void AbstractFilter::Process(QVector<float>* data, int count)
{
    if (!data)
        return;
    if (count < 0 || count > data->size())
        count = data->size();
    if (count == 0)
        return;
    float* p = data->data();
    processBlock(p, p, count, 1);
}

void AbstractFilter::processBlock(const float* in, float* out, int count, int stride)
{
    for (int i = 0; i < count; ++i)
        out[i * stride] = InternalProcess(in[i * stride]);
}
