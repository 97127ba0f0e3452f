#pragma once

#include "core/rollingbuffer.h"
#include "dsp/filters/filterchain.h"
#include "dsp/montagechannel.h"

#include <QList>
#include <QVector>

#include <vector>

// The engine's per-block path up to the filtered samples: device samples, montage (reference,
// scale, offset), each montage channel's filter chain, and the rolling and grab buffers.
//
// A device sample that is not finite (NaN or infinity, e.g. from a corrupt calibration record)
// is a gap: it is replaced by the channel's last finite sample (0 before the first one) and
// counted, so that no filter ever sees it. An IIR filter fed one NaN would emit NaN forever.
//
// Not locked; the engine holds its mutex around every call. Work vectors are kept between blocks
// so that the steady path allocates nothing per sample.
class DataPath
{
public:
    // Rebuilds everything for a device of deviceChannels channels at rate Hz: empties every
    // buffer and builds each montage channel's filter chain from its settings.
    void configure(const QList<MontageChannel>& montage, int deviceChannels, float rate);
    void setStorageSeconds(int seconds);
    int storageSeconds() const { return m_storageSeconds; }
    void setGrabMode(bool on) { m_grab = on; }
    bool grabMode() const { return m_grab; }
    int deviceChannels() const { return m_deviceChannels; }
    int montageChannels() const { return m_montage.size(); }
    // floor(rate * storage seconds), the length of every rolling buffer.
    int bufferLength() const { return m_bufferLength; }

    // Whether a block fits the device: at least deviceChannels() channels, all of the first
    // channel's length. Other blocks are dropped by the engine.
    bool accepts(const QVector<QVector<float>>& block) const;
    // Runs one accepted block. Returns the number of non-finite samples that were replaced.
    int process(const QVector<QVector<float>>& block);
    // This block's samples after the montage (raw) and after the filters, per montage channel.
    const QVector<QVector<float>>& blockRaw() const { return m_raw; }
    const QVector<QVector<float>>& blockFiltered() const { return m_filteredSets[m_filteredSet]; }

    QVector<QVector<float>> deviceData() const { return copy(m_deviceBuffers); }
    QVector<QVector<float>> rawData() const { return copy(m_rawBuffers); }
    QVector<QVector<float>> filteredData() const { return copy(m_filteredBuffers); }
    // Gathered since the previous grab (empty when nothing was); the grab buffers are emptied.
    QVector<QVector<float>> grabOriginal() { return take(m_rawGrab); }
    QVector<QVector<float>> grabFiltered() { return take(m_filteredGrab); }

private:
    static QVector<QVector<float>> copy(const std::vector<RollingBuffer>& buffers);
    static QVector<QVector<float>> take(std::vector<RollingBuffer>& buffers);
    void applyMontage(int m, const QVector<QVector<float>>& block, int n);
    QVector<QVector<float>>& nextFilteredSet();

    QList<MontageChannel> m_montage;
    std::vector<FilterChain> m_chains;
    std::vector<RollingBuffer> m_deviceBuffers;
    std::vector<RollingBuffer> m_rawBuffers;
    std::vector<RollingBuffer> m_rawGrab;
    std::vector<RollingBuffer> m_filteredBuffers;
    std::vector<RollingBuffer> m_filteredGrab;
    std::vector<float> m_lastFinite; // per device channel
    QVector<QVector<float>> m_clean; // the block with gaps held
    QVector<QVector<float>> m_raw;
    // The filtered samples leave the engine in results that receivers in other threads may still
    // hold when the next block comes; each block is written into the first of a few sets that no
    // result shares any more, so that a late receiver does not make every channel reallocate.
    static constexpr int kFilteredSets = 3;
    QVector<QVector<float>> m_filteredSets[kFilteredSets];
    int m_filteredSet = 0;
    int m_deviceChannels = 0;
    float m_rate = 0.0f;
    int m_storageSeconds = 10;
    int m_bufferLength = 0;
    bool m_grab = false;
};
