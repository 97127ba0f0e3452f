/*
 * Turns the headset's 20-byte notifications into channel-wise microvolt blocks and counts lost
 * packets from byte 0's wrapping counter. addData checks the size and dispatches on the frame
 * format. Format 18 decodes one six-channel sample per packet and compares each counter with the
 * previous one. Format 0 queues packets in m_queue until four line up as a frame starting at a
 * multiple of 4. It then checks continuity with the previous frame and lets decodeFrame spread the
 * frame's 24 values over the channels. countLoss keeps the running total and the per-call flag.
 */
#include "devices/ble/protocol/talvimarkdatagrabber.h"

#include <QDebug>

namespace {
// Channel k of a format-0 frame takes slot kSlots[k] of each 8-value group.
constexpr int kSlots4[] = {0, 3, 4, 7};
constexpr int kSlots6[] = {0, 2, 3, 4, 5, 7};
constexpr int kSlots8[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr int ValuesPerPacket = 6; // bytes 2..19 hold six 3-byte values
} // namespace

TalvimarkDataGrabber::TalvimarkDataGrabber(int channelCount, enumTalvimarkFrameFormat format)
    : m_channelCount(channelCount), m_format(format)
{
}

float TalvimarkDataGrabber::sampleValue(const uint8_t* p)
{
    // This uses the same top-aligned 24-bit trick as elsewhere, so the sign comes out right before
    // the value is scaled to microvolts.
    const int32_t v = int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8));
    return float(double(v) * Scale);
}

int TalvimarkDataGrabber::samplesPerFrame(int channelCount)
{
    switch (channelCount) {
    // One frame holds 24 values. One channel takes all 24 and two channels take 12 each. Four, six
    // or eight channels take one value from each of the three 8-value groups.
    case 1: return 24;
    case 2: return 12;
    case 4:
    case 6:
    case 8: return 3;
    default: return 0;
    }
}

QVector<QVector<float>> TalvimarkDataGrabber::addData(const QByteArray& packet, int* lost)
{
    // A packet of the wrong size leaves the queue and every counter untouched.
    if (packet.size() != PacketSize)
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet.constData());
    return m_format == TalvimarkFrameFormat18 ? addFormat18(bytes, lost) : addFormat0(bytes, lost);
}

void TalvimarkDataGrabber::countLoss(int* lost)
{
    // Each call counts a single loss, however many counter steps the gap spans.
    ++m_lostPackets;
    if (lost)
        *lost = 1;
}

QVector<QVector<float>> TalvimarkDataGrabber::addFormat18(const uint8_t* packet, int* lost)
{
    const uint8_t counter = packet[0];
    // The first packet only sets the counter reference, and its sample is not returned.
    if (m_firstPacket) {
        m_firstPacket = false;
        m_lastCounter = counter;
        return {};
    }
    // The uint8_t cast makes 255 expect 0.
    const uint8_t expected = uint8_t(m_lastCounter + 1);
    if (counter != expected) {
        countLoss(lost);
        qDebug() << "LOST PACKETS from" << m_name << counter << expected;
        qDebug().noquote() << "Lost packet [6ch] " + m_name + " n" + QString::number(counter) + " o" +
                                  QString::number(m_lastCounter);
    }
    // The reference follows the received counter even after a gap, so one gap is counted once and
    // the packets after it are accepted.
    m_lastCounter = counter;
    QVector<QVector<float>> block(6);
    for (int c = 0; c < 6; ++c)
        block[c] = QVector<float>(1, sampleValue(packet + 2 + 3 * c));
    return block;
}

QVector<QVector<float>> TalvimarkDataGrabber::addFormat0(const uint8_t* packet, int* lost)
{
    // On entry m_queued is at most 3, because reaching 4 always resets it to 0 or 3 below.
    std::copy(packet, packet + PacketSize, m_queue[m_queued].begin());
    ++m_queued;
    if (m_queued < 4)
        return {};

    const uint8_t c0 = m_queue[0][0], c1 = m_queue[1][0], c2 = m_queue[2][0], c3 = m_queue[3][0];
    // Counters 8, 9, 10, 11 and 252, 253, 254, 255 are aligned. 255, 0, 1, 2 is not, since 255 % 4
    // is 3.
    const bool aligned =
        c0 % 4 == 0 && c1 == uint8_t(c0 + 1) && c2 == uint8_t(c1 + 1) && c3 == uint8_t(c2 + 1);
    if (!aligned) {
        // Drop only the oldest packet: the next one may start a frame.
        std::copy(m_queue.begin() + 1, m_queue.end(), m_queue.begin());
        m_queued = 3;
        m_discardedSinceFrame = true;
        countLoss(lost);
        qDebug().noquote() << "Lost packet [6ch] " + m_name + " 1:" + QString::number(c0) +
                                  " 2:" + QString::number(c1) + " 3:" + QString::number(c2) +
                                  " 4:" + QString::number(c3);
        qDebug() << "Data grabber lost packet" << m_name << c0 << c1 << c2 << c3;
        return {};
    }

    // A run of whole frames can vanish without breaking the alignment; the counters still show it.
    if (m_haveFrame && !m_discardedSinceFrame && c0 != uint8_t(m_lastFrameEnd + 1)) {
        countLoss(lost);
        qDebug() << "LOST PACKETS from" << m_name << c0 << uint8_t(m_lastFrameEnd + 1);
    }
    m_haveFrame = true;
    m_discardedSinceFrame = false;
    m_lastFrameEnd = c3;
    m_queued = 0;
    return decodeFrame();
}

QVector<QVector<float>> TalvimarkDataGrabber::decodeFrame() const
{
    // Value v of the frame (0..23) lies in packet v / 6 at byte 2 + 3 * (v % 6); 18 bytes per
    // packet hold whole values, so none straddles two packets.
    auto value = [this](int v) {
        return sampleValue(m_queue[v / ValuesPerPacket].data() + 2 + 3 * (v % ValuesPerPacket));
    };
    const int perFrame = samplesPerFrame(m_channelCount);
    // An unsupported channel count returns m_channelCount empty channels.
    QVector<QVector<float>> block(qMax(0, m_channelCount));
    if (perFrame == 0)
        return block;
    for (auto& channel : block)
        channel.resize(perFrame);

    switch (m_channelCount) {
    case 1:
        for (int v = 0; v < 24; ++v)
            block[0][v] = value(v);
        break;
    case 2:
        for (int g = 0; g < 3; ++g)
            for (int k = 0; k < 4; ++k) {
                // Within each group of 8 values, channel 0 takes the even positions and channel 1
                // the odd ones.
                block[0][4 * g + k] = value(8 * g + 2 * k);
                block[1][4 * g + k] = value(8 * g + 2 * k + 1);
            }
        break;
    default: {
        const int* slotMap = m_channelCount == 4 ? kSlots4 : m_channelCount == 6 ? kSlots6 : kSlots8;
        for (int g = 0; g < 3; ++g)
            for (int c = 0; c < m_channelCount; ++c)
                block[c][g] = value(8 * g + slotMap[c]);
        break;
    }
    }
    return block;
}
