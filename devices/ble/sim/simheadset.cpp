/*
 * Simulates an EEG headset that streams a computed signal as 20-byte notifications. A two-byte
 * write to the control characteristic picks the packet format and rate, or stops the stream. A
 * timer driven by the shared time source then sends as many whole frames as the elapsed time
 * allows. Each frame is encoded as 24-bit big-endian counts.
 */
#include "devices/ble/sim/simheadset.h"

#include "devices/ble/bletimer.h"
#include "devices/ble/bletimesource.h"
#include "devices/ble/talvimarkdevice.h"

#include <cmath>

namespace {
// One count is 3125/65536 µV, so 1 µV becomes llround(20.97) = 21 counts.
constexpr double MicrovoltsPerCount = 3125.0 / 65536.0;
constexpr int TickMs = 8;
// Filler of the slots no channel uses, so that a decoder reading the wrong slot shows it.
constexpr double UnusedSlot = -123456.0 * MicrovoltsPerCount;
} // namespace

SimHeadset::SimHeadset(const QString& name, int channels, bool frame6x3, const QBluetoothAddress& address,
                       BleTimeSource* time, QObject* parent)
    : SimPeripheral(name, address, time, parent), m_channels(channels), m_frame6x3(frame6x3)
{
    addService(TalvimarkDevice::serviceUuid(),
               {{TalvimarkDevice::dataUuid(), true}, {TalvimarkDevice::controlUuid(), false}});
    // Default source: a sine of amplitude 50 µV at 8+channel cycles per 250 samples, offset by 10
    // µV per channel. Channel 0 at sample 0 gives 0.0.
    m_signal = [](int channel, qint64 sample) {
        return 50.0 * std::sin(2.0 * M_PI * (8 + channel) * double(sample) / 250.0) + 10.0 * channel;
    };
    // The timer comes from the time source, so a simulated clock drives streaming just as the wall
    // clock does.
    m_timer = time->createTimer(QStringLiteral("sim headset"), this);
    connect(m_timer, &BleTimer::timeout, this, &SimHeadset::tick);
}

QByteArray SimHeadset::encode24(double microvolts)
{
    // Clamps to the signed 24-bit range. For example, -1 count masks to 0xFFFFFF and yields bytes
    // FF FF FF.
    const long long counts = qBound(-8388608LL, std::llround(microvolts / MicrovoltsPerCount), 8388607LL);
    const uint32_t u = uint32_t(counts) & 0xFFFFFFu;
    QByteArray out(3, '\0');
    out[0] = char(u >> 16);
    out[1] = char(u >> 8);
    out[2] = char(u);
    return out;
}

int SimHeadset::samplesPerFrame() const
{
    // The 6×3 format carries one sample per packet. Otherwise 24 slots are shared out: 1 channel
    // gives 24 samples, 2 give 12, and any other count gives 3.
    if (m_format == 18)
        return 1;
    return m_channels == 1 ? 24 : m_channels == 2 ? 12 : 3;
}

SimPeripheral::WriteResult SimHeadset::onWrite(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // Only two-byte writes to the control characteristic are understood; anything else fails the
    // write.
    if (characteristic != TalvimarkDevice::controlUuid() || value.size() != 2)
        return {false, false};
    const int format = uint8_t(value[0]);
    const int rateByte = uint8_t(value[1]);
    // 00 00 stops the stream; whether the write is confirmed follows setConfirmStop().
    if (format == 0 && rateByte == 0) {
        m_streaming = false;
        m_timer->stop();
        return {true, m_confirmStop};
    }
    // Format 2 is accepted only by headsets built with frame6x3, and rate bytes are multiples of
    // 125 Hz. For example, 02 04 selects format 18 at 500 Hz.
    const bool formatOk = format == 1 || (format == 2 && m_frame6x3);
    const bool rateOk = rateByte == 1 || rateByte == 2 || rateByte == 4 || rateByte == 8;
    if (!formatOk || !rateOk)
        return {false, false};
    m_format = format == 2 ? 18 : 0;
    m_rate = rateByte * 125;
    m_streaming = true;
    // Each start restarts the clock reference and the sample count, so tick() counts due samples
    // from this moment.
    m_streamStart = m_time->now();
    m_produced = 0;
    m_timer->start(TickMs);
    return {true, true};
}

// A lost link stops streaming, and reconnecting does not resume it; a fresh start command is
// needed.
void SimHeadset::onConnectionChanged(bool connected)
{
    if (!connected) {
        m_streaming = false;
        m_timer->stop();
    }
}

void SimHeadset::tick()
{
    if (!m_streaming || m_manual)
        return;
    // Samples due so far = floor(elapsed ms × rate × factor / 1000). At 250 Hz after 100 ms that
    // is 25, and with 3 samples per frame the loop sends 8 frames, leaving 1 sample owed to the
    // next tick.
    const qint64 due =
        qint64(std::floor(double(m_time->now() - m_streamStart) * m_rate * m_rateFactor / 1000.0));
    while (due - m_produced >= samplesPerFrame())
        sendFrame();
}

// Sends regardless of the streaming and manual flags; notify() still drops frames when
// disconnected or unsubscribed.
void SimHeadset::sendFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        sendFrame();
}

void SimHeadset::sendFrame()
{
    // n0 is the index of the frame's first sample, taken before the count advances.
    const qint64 n0 = m_produced;
    m_produced += samplesPerFrame();
    if (m_format == 18) {
        QByteArray packet(2, '\0');
        // Two header bytes (the counter, then zero) plus six 3-byte values make 20 bytes.
        // m_counter is uint8_t, so it wraps after 255. Channels beyond the headset's count are
        // sent as 0.
        packet[0] = char(m_counter++);
        for (int c = 0; c < 6; ++c)
            packet += encode24(c < m_channels ? m_signal(c, n0) : 0.0);
        notify(TalvimarkDevice::dataUuid(), packet);
        return;
    }
    // 24 values in three groups of eight slots; which slot carries which channel and sample
    // depends on the channel count.
    double values[24];
    for (double& v : values)
        v = UnusedSlot;
    static const int slots4[] = {0, 3, 4, 7};
    static const int slots6[] = {0, 2, 3, 4, 5, 7};
    for (int g = 0; g < 3; ++g) {
        switch (m_channels) {
        // One channel fills all 8 slots of each group with consecutive samples.
        case 1:
            for (int s = 0; s < 8; ++s)
                values[8 * g + s] = m_signal(0, n0 + 8 * g + s);
            break;
        // Two channels alternate within a group, 4 samples per group.
        case 2:
            for (int k = 0; k < 4; ++k) {
                values[8 * g + 2 * k] = m_signal(0, n0 + 4 * g + k);
                values[8 * g + 2 * k + 1] = m_signal(1, n0 + 4 * g + k);
            }
            break;
        // Four or six channels take one sample per group in fixed slots; the remaining slots keep
        // UnusedSlot.
        case 4:
            for (int c = 0; c < 4; ++c)
                values[8 * g + slots4[c]] = m_signal(c, n0 + g);
            break;
        case 6:
            for (int c = 0; c < 6; ++c)
                values[8 * g + slots6[c]] = m_signal(c, n0 + g);
            break;
        // Any other channel count writes slots 0–7 from channels 0–7.
        default:
            for (int c = 0; c < 8; ++c)
                values[8 * g + c] = m_signal(c, n0 + g);
            break;
        }
    }
    // The 24 values go out as four packets of six, each with its own counter byte.
    for (int p = 0; p < 4; ++p) {
        QByteArray packet(2, '\0');
        packet[0] = char(m_counter++);
        for (int k = 0; k < 6; ++k)
            packet += encode24(values[6 * p + k]);
        notify(TalvimarkDevice::dataUuid(), packet);
    }
}
