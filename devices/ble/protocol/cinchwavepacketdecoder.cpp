/*
 * Unpacks one compressed EEG notification from the belt into a block of per-channel microvolt
 * samples. The constructor fixes the geometry: how many channels the packet holds, how many sets
 * one packet carries, and how many channels are returned. resetCalibration and setCalibration fill
 * the per-channel offset and gain that decode applies to every sample. decode reads set 0 as full
 * values. It then applies each later set's deltas, scales the counts and re-references 21-channel
 * data to A1.
 */
#include "devices/ble/protocol/cinchwavepacketdecoder.h"

// The channel count is clamped to 0..32, and a one-channel model decodes 2. With 16 or fewer
// decoded channels a packet holds 4 sets, otherwise 3: 21 channels give 3 sets, 1 channel gives 2
// decoded channels and 4 sets.
CinchwavePacketDecoder::CinchwavePacketDecoder(int channelCount)
    : m_channels(qBound(0, channelCount, MaxChannels)), m_decoded(m_channels == 1 ? 2 : m_channels),
      m_sets(m_decoded <= 16 ? 4 : 3)
{
    // Without this the zero-initialised gains would scale every sample to 0.
    resetCalibration();
}

void CinchwavePacketDecoder::resetCalibration()
{
    m_gain.fill(1.0);
    m_offset.fill(0.0);
}

void CinchwavePacketDecoder::setCalibration(const CinchwaveCalibration& calibration)
{
    // Resetting first leaves gain 1 and offset 0 on every channel past the shorter of the two
    // calibration lists.
    resetCalibration();
    const int n = qMin(MaxChannels, qMin(calibration.gain.size(), calibration.offset.size()));
    for (int i = 0; i < n; ++i) {
        m_gain[i] = calibration.gain[i];
        m_offset[i] = calibration.offset[i];
    }
}

int CinchwavePacketDecoder::read3BytesToInt(const QByteArray& bytes, int i)
{
    return read3BytesToInt(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(), i);
}

int CinchwavePacketDecoder::read3BytesToInt(const uint8_t* bytes, int size, int i)
{
    if (i < 0 || i > size - 3)
        return 0;
    const int32_t top =
        int32_t((uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) | (uint32_t(bytes[i + 2]) << 8));
    // Placing the 24 bits at the top puts their sign bit at bit 31, and dividing by 256 shifts
    // them back with the sign kept: FF FF FE becomes 0xFFFFFE00 = -512, then -2.
    return top / 256;
}

QVector<QVector<float>> CinchwavePacketDecoder::decode(const QByteArray& packet) const
{
    if (m_channels < 1 || packet.size() < minimumPacketSize())
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet.constData());
    const int size = packet.size();
    auto byteAt = [bytes, size](int i) -> uint8_t { return i < size ? bytes[i] : 0; };

    QVector<QVector<float>> block(m_channels);
    for (auto& channel : block)
        channel.resize(m_sets);

    std::array<int32_t, MaxChannels> value{};
    std::array<double, MaxChannels> sample{};
    int pos = 0;
    const bool reReference = m_decoded == 21;
    for (int set = 0; set < m_sets; ++set) {
        if (set == 0) {
            for (int c = 0; c < m_decoded; ++c, pos += 3)
                value[c] = read3BytesToInt(bytes, size, pos);
        } else {
            // The bitmap is little-endian, and channel c's 2-bit code sits at bits 2c and 2c+1.
            uint64_t bitmap = 0;
            for (int k = 0; k < 8; ++k)
                bitmap |= uint64_t(byteAt(pos + k)) << (8 * k);
            pos += 8;
            for (int c = 0; c < m_decoded; ++c) {
                const int code = int((bitmap >> (2 * c)) & 3u);
                switch (code) {
                case 0: value[c] += int8_t(byteAt(pos)); break;
                case 1: value[c] += int16_t(uint16_t(byteAt(pos)) | uint16_t(byteAt(pos + 1)) << 8); break;
                case 2: value[c] = read3BytesToInt(bytes, size, pos); break;
                default: value[c] = 0; break;
                }
                // The codes consume 1, 2, 3 and 4 bytes in turn, so code 3 skips four bytes while
                // setting the value to 0.
                pos += code + 1;
            }
        }
        for (int c = 0; c < m_decoded; ++c)
            sample[c] = (double(value[c]) - m_offset[c]) * CountsToMicrovolts * m_gain[c];
        if (reReference) {
            // A1 is captured first, so every other channel subtracts its un-referenced value and
            // A1 itself stays as measured.
            const double a1 = sample[A1Index21];
            for (int c = 0; c < m_decoded; ++c)
                if (c != A1Index21)
                    sample[c] -= a1;
        }
        // Only m_channels are copied out, which drops the second decoded channel of a one-channel
        // model.
        for (int c = 0; c < m_channels; ++c)
            block[c][set] = float(sample[c]);
    }
    return block;
}
