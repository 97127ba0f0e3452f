#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>

// Frame layouts of the headset's 20-byte notifications.
enum enumTalvimarkFrameFormat {
    TalvimarkFrameFormat0 = 0,   // four packets make one frame of 24 three-byte values
    TalvimarkFrameFormat18 = 18, // one packet holds one sample of six channels
};

// Turns the headset's 20-byte notifications into channel-wise blocks of microvolts.
//
// Byte 0 of every packet is a counter that wraps from 255 to 0; byte 1 is unused. In format 0 a
// frame starts at a counter that is a multiple of 4 and spans four consecutive counters; packets
// that cannot start such a frame are discarded one by one (each counted as lost) until the stream
// lines up again. In format 18 every packet is one sample of six channels and each gap in the
// counters counts one loss. Pure over bytes (no Bluetooth), so it can be tested and fuzzed alone.
class TalvimarkDataGrabber
{
public:
    static constexpr int PacketSize = 20;
    // 3125 / 2^24: a 24-bit value placed in the top of an int32 times this gives microvolts.
    static constexpr double Scale = 1.862645149230957e-4;
    // 0.8 / 2^24, the scale of the millivolt view; not used on the live path.
    static constexpr double ScaleMilli = 4.76837158203125e-8;

    explicit TalvimarkDataGrabber(int channelCount = 8,
                                  enumTalvimarkFrameFormat format = TalvimarkFrameFormat0);

    // Decodes one notification. Returns the samples completed by it (empty when none); a packet
    // that is not exactly 20 bytes long changes nothing. *lost is set to 1 when this packet
    // revealed a loss.
    QVector<QVector<float>> addData(const QByteArray& packet, int* lost = nullptr);

    int channelCount() const { return m_channelCount; }
    enumTalvimarkFrameFormat frameFormat() const { return m_format; }
    int lostPackets() const { return m_lostPackets; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Samples per channel in one decoded format-0 frame; 0 for an unsupported channel count.
    static int samplesPerFrame(int channelCount);
    // The 24-bit big-endian two's-complement value at p, in microvolts.
    static float sampleValue(const uint8_t* p);

private:
    using Packet = std::array<uint8_t, PacketSize>;

    QVector<QVector<float>> addFormat18(const uint8_t* packet, int* lost);
    QVector<QVector<float>> addFormat0(const uint8_t* packet, int* lost);
    QVector<QVector<float>> decodeFrame() const;
    void countLoss(int* lost);

    int m_channelCount;
    enumTalvimarkFrameFormat m_format;
    int m_lostPackets = 0;
    QString m_name;
    std::array<Packet, 4> m_queue{};
    int m_queued = 0;
    bool m_firstPacket = true;
    uint8_t m_lastCounter = 0;
    // Continuity between frames: a whole frame that went missing would otherwise pass unseen.
    bool m_haveFrame = false;
    bool m_discardedSinceFrame = false;
    uint8_t m_lastFrameEnd = 0;
};
