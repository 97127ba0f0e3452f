#pragma once

#include "devices/ble/protocol/cinchwavecalibration.h"

#include <QByteArray>
#include <QVector>

#include <array>
#include <cstdint>

// Decodes the belt's compressed sample notifications (EEG models).
//
// One notification holds K sets of D channels: set 0 as full 24-bit values, every later set as an
// 8-byte bitmap of 2-bit codes followed by per-channel deltas (1 byte), deltas (2 bytes), full
// values (3 bytes) or zeros. Bytes of the later sets beyond the end of the notification read as 0,
// so a short or garbled packet can never be read out of bounds. A notification too short to hold
// set 0 carries no whole sample at all: it is dropped (an empty block) rather than turned into
// made-up zero samples in the recording. A one-channel model sends two channels, of which
// the second is dropped; the 21-channel cap is re-referenced to its A1 electrode.
class CinchwavePacketDecoder
{
public:
    static constexpr double CountsToMicrovolts = 0.0242076659560245;
    static constexpr int MaxChannels = 32; // 2-bit codes in a 64-bit bitmap
    static constexpr int A1Index21 = 16;   // position of A1 among the 21 channels

    explicit CinchwavePacketDecoder(int channelCount = 16);

    // An empty block when the notification cannot hold set 0 (3 bytes per decoded channel).
    QVector<QVector<float>> decode(const QByteArray& packet) const;
    int minimumPacketSize() const { return 3 * m_decoded; }

    void setCalibration(const CinchwaveCalibration& calibration);
    void resetCalibration();

    int channelCount() const { return m_channels; }
    int decodedChannels() const { return m_decoded; }
    int setsPerPacket() const { return m_sets; }

    // 24-bit two's-complement big-endian value at i; 0 unless all three bytes lie inside.
    static int read3BytesToInt(const QByteArray& bytes, int i);
    static int read3BytesToInt(const uint8_t* bytes, int size, int i);

private:
    int m_channels;
    int m_decoded; // channels present in the packet
    int m_sets;
    std::array<double, MaxChannels> m_gain{};
    std::array<double, MaxChannels> m_offset{};
};
