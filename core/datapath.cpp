/*
 * Carries one device block through the engine. configure sizes every buffer and builds one filter
 * chain per montage channel. process holds non-finite samples at the last finite value, applies
 * each montage channel, filters a copy of it and appends to the rolling buffers, and also to the
 * grab buffers in grab mode. Readers get full copies of the rolling buffers or drain the grab
 * buffers. process reads block[c] for each device channel at the first channel's length without
 * checking, so a block must pass accepts first, and configure must come before both.
 */
#include "core/datapath.h"

#include <algorithm>
#include <cmath>

void DataPath::configure(const QList<MontageChannel>& montage, int deviceChannels, float rate)
{
    m_montage = montage;
    m_deviceChannels = std::max(0, deviceChannels);
    // A rate that is zero, negative, NaN or infinite becomes 0, which gives every rolling buffer a
    // length of 0.
    m_rate = rate > 0.0f && std::isfinite(rate) ? rate : 0.0f;
    const int mc = m_montage.size();

    m_chains.clear();
    m_chains.reserve(size_t(mc));
    for (const MontageChannel& ch : m_montage) {
        FilterChain::Settings s;
        s.sampleRate = m_rate;
        s.highPassHz = float(ch.highPass);
        s.highPassOrder = ch.highPassOrder;
        s.lowPassHz = float(ch.lowPass);
        s.lowPassOrder = ch.lowPassOrder;
        s.notchHz = float(ch.bandStop);
        s.notch2Hz = float(ch.secondBandStop);
        // Both notches use a fixed width of 1 Hz, and the high-pass stage runs before the others.
        s.notchWidth = 1.0f;
        s.order = FilterChain::Order::HighPassFirst;
        m_chains.emplace_back(s);
    }
    // assign replaces every buffer, so all samples from the previous configuration are dropped.
    // The last finite values start at 0, which is what a gap before the first finite sample is
    // held at.
    m_deviceBuffers.assign(size_t(m_deviceChannels), RollingBuffer());
    m_lastFinite.assign(size_t(m_deviceChannels), 0.0f);
    m_rawBuffers.assign(size_t(mc), RollingBuffer());
    m_rawGrab.assign(size_t(mc), RollingBuffer());
    m_filteredBuffers.assign(size_t(mc), RollingBuffer());
    m_filteredGrab.assign(size_t(mc), RollingBuffer());
    m_clean.resize(m_deviceChannels);
    m_raw.resize(mc);
    for (QVector<QVector<float>>& set : m_filteredSets)
        set.resize(mc);
    m_filteredSet = 0;
    // Reapplies the current storage time so the capacities follow the new rate.
    setStorageSeconds(m_storageSeconds);
}

void DataPath::setStorageSeconds(int seconds)
{
    m_storageSeconds = seconds;
    // Truncated to int: 250 Hz * 10 s = 2500 samples, and 0 when the rate is 0.
    m_bufferLength = int(m_rate * float(seconds));
    for (auto* group : {&m_deviceBuffers, &m_rawBuffers, &m_rawGrab, &m_filteredBuffers, &m_filteredGrab})
        for (RollingBuffer& b : *group)
            b.setCapacity(m_bufferLength);
}

bool DataPath::accepts(const QVector<QVector<float>>& block) const
{
    // The m_deviceChannels > 0 check together with the size check guarantees block has a first
    // element before constFirst is read. Channels beyond deviceChannels() are not checked.
    if (m_deviceChannels <= 0 || block.size() < m_deviceChannels || block.constFirst().isEmpty())
        return false;
    const int n = block.constFirst().size();
    for (int c = 1; c < m_deviceChannels; ++c)
        if (block[c].size() != n)
            return false;
    return true;
}

QVector<QVector<float>>& DataPath::nextFilteredSet()
{
    // A set can be reused when neither it nor any non-empty channel vector is shared with a result
    // still held elsewhere. Writing into such a set then reallocates nothing.
    auto unshared = [](QVector<QVector<float>>& set) {
        if (!set.isDetached())
            return false;
        for (const QVector<float>& channel : qAsConst(set))
            if (!channel.isDetached() && !channel.isEmpty())
                return false;
        return true;
    };
    // The search starts after the current set and wraps around. For example, from set 2 the order
    // is 0, 1, then 2, so the set just handed out is tried last.
    for (int i = 1; i <= kFilteredSets; ++i) {
        const int candidate = (m_filteredSet + i) % kFilteredSets;
        if (unshared(m_filteredSets[candidate])) {
            m_filteredSet = candidate;
            return m_filteredSets[candidate];
        }
    }
    // Every set is still held: the next one detaches (a copy for this block only).
    m_filteredSet = (m_filteredSet + 1) % kFilteredSets;
    return m_filteredSets[m_filteredSet];
}

int DataPath::process(const QVector<QVector<float>>& block)
{
    // Relies on accepts: every device channel holds at least n samples.
    const int n = block.constFirst().size();
    int replaced = 0;
    for (int c = 0; c < m_deviceChannels; ++c) {
        QVector<float>& clean = m_clean[c];
        clean.resize(n);
        const float* in = block[c].constData();
        float* out = clean.data();
        float& last = m_lastFinite[size_t(c)];
        for (int k = 0; k < n; ++k) {
            const float v = in[k];
            if (std::isfinite(v)) {
                last = v;
                out[k] = v;
            } else {
                out[k] = last;
                ++replaced;
            }
        }
        m_deviceBuffers[size_t(c)].append(out, n);
    }

    // The set is chosen once per block, before any channel is written. blockFiltered returns this
    // same set afterwards.
    QVector<QVector<float>>& filtered = nextFilteredSet();
    for (int m = 0; m < m_montage.size(); ++m) {
        applyMontage(m, m_clean, n);
        QVector<float>& x = m_raw[m];
        m_rawBuffers[size_t(m)].append(x.constData(), x.size());
        if (m_grab)
            m_rawGrab[size_t(m)].append(x.constData(), x.size());

        QVector<float>& y = filtered[m];
        y.resize(x.size());
        // The filter works in place on a copy, so m_raw and the raw buffers keep the samples as
        // they were before filtering.
        std::copy(x.constBegin(), x.constEnd(), y.begin());
        m_chains[size_t(m)].process(y.data(), y.size());
        m_filteredBuffers[size_t(m)].append(y.constData(), y.size());
        if (m_grab)
            m_filteredGrab[size_t(m)].append(y.constData(), y.size());
    }
    return replaced;
}

void DataPath::applyMontage(int m, const QVector<QVector<float>>& block, int n)
{
    const MontageChannel& ch = m_montage[m];
    QVector<float>& x = m_raw[m];
    if (ch.channelIndex < 0 || ch.channelIndex >= m_deviceChannels) {
        // A montage channel without a source stays silent rather than misaligning its buffers.
        x.fill(0.0f, n);
        return;
    }
    x.resize(n);
    float* px = x.data();
    const float* src = block[ch.channelIndex].constData();
    std::copy(src, src + n, px);
    // An out-of-range reference is simply skipped, whereas an out-of-range source silences the
    // channel. The order is reference, scale, offset: a source of 10, reference 4, scale 2 and
    // offset 1 give (10 - 4) * 2 + 1 = 13.
    if (ch.referenceIndex >= 0 && ch.referenceIndex < m_deviceChannels) {
        const float* ref = block[ch.referenceIndex].constData();
        for (int k = 0; k < n; ++k)
            px[k] -= ref[k];
    }
    if (ch.scale != 1.0) {
        const float s = float(ch.scale);
        for (int k = 0; k < n; ++k)
            px[k] *= s;
    }
    if (ch.offset != 0.0) {
        const float o = float(ch.offset);
        for (int k = 0; k < n; ++k)
            px[k] += o;
    }
}

// A snapshot of every buffer, one inner vector per buffer; the buffers keep their contents.
QVector<QVector<float>> DataPath::copy(const std::vector<RollingBuffer>& buffers)
{
    QVector<QVector<float>> out;
    out.reserve(int(buffers.size()));
    for (const RollingBuffer& b : buffers)
        out.append(b.toVector());
    return out;
}

QVector<QVector<float>> DataPath::take(std::vector<RollingBuffer>& buffers)
{
    // When every buffer is empty the result is an empty outer vector, not a vector of empty
    // channels. Otherwise each buffer is drained by take, including the empty ones.
    bool any = false;
    for (const RollingBuffer& b : buffers)
        any = any || !b.isEmpty();
    if (!any)
        return {};
    QVector<QVector<float>> out;
    out.reserve(int(buffers.size()));
    for (RollingBuffer& b : buffers)
        out.append(b.take());
    return out;
}
