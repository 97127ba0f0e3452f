/*
 * Simulates a Cinchwave sensor from the peripheral side. The constructor publishes the data and
 * control services for the model and installs default signals and a default calibration. Signed
 * command writes are checked in onWrite and parsed in handleCommand, which starts or stops
 * streaming. While streaming, a timer ticks every 8 ms and tick sends as many sample packets (and,
 * on the EMG model, motion packets) as the elapsed time on the time source calls for. Reads serve
 * the calibration record and the encoded impedances.
 */
#include "devices/ble/sim/simbelt.h"

#include "devices/ble/bletimer.h"
#include "devices/ble/bletimesource.h"
#include "devices/ble/cinchwavedevice.h"
#include "devices/ble/protocol/cinchwavesigner.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double CountsToMicrovolts = 0.0242076659560245;
constexpr double VoltsPerCount = 1.7881394498431353e-8;
constexpr double EmgScale = 0.011447318226901655;
constexpr double MotionScale = 4000.0 / 65535.0;
// Timer period while streaming. tick catches up from the elapsed time, so this period only changes
// how packets bunch together, not how many are sent.
constexpr int TickMs = 8;
constexpr int MotionSetsPerPacket = 8;
// Motion sets per second, independent of the sample rate.
constexpr int MotionRate = 100;

// Writes the low 24 bits big-endian, so negative values go out in two's complement: -1 becomes FF
// FF FF.
void append24(QByteArray& out, int value)
{
    const uint32_t u = uint32_t(value) & 0xFFFFFFu;
    out.append(char(u >> 16)).append(char(u >> 8)).append(char(u));
}

// Writes the low 16 bits little-endian: 0x1234 becomes 34 12.
void appendLe16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// Saturates to [lo, hi] before narrowing, so an out-of-range value yields the limit instead of
// wrapping.
int clampInt(long long v, long long lo, long long hi)
{
    return int(qBound(lo, v, hi));
}
} // namespace

SimBelt::SimBelt(const QString& name, Model model, const CinchwaveKeys& keys,
                 const QBluetoothAddress& address, BleTimeSource* time, QObject* parent)
    : SimPeripheral(name, address, time, parent), m_model(model), m_keys(keys)
{
    // Samples and motion notify, while impedance is only read. Motion exists only on the EMG
    // sensor, and calibration exists only on the other models.
    QList<Characteristic> data = {{CinchwaveDevice::sampleUuid(), true},
                                  {CinchwaveDevice::impedanceUuid(), false}};
    if (model == EmgSensor)
        data.append({CinchwaveDevice::motionUuid(), true});
    addService(CinchwaveDevice::dataServiceUuid(), data);
    QList<Characteristic> control = {{CinchwaveDevice::commandUuid(), false}};
    if (model != EmgSensor)
        control.append({CinchwaveDevice::calibrationUuid(), false});
    addService(CinchwaveDevice::controlServiceUuid(), control);

    // Default electrode signal: a 40 µV sine with 6 + channel cycles per 250 samples, shifted by 5
    // µV per channel.
    m_signal = [](int channel, qint64 sample) {
        return 40.0 * std::sin(2.0 * M_PI * (6 + channel) * double(sample) / 250.0) + 5.0 * channel;
    };
    m_motion = [](int channel, qint64 sample) { return 1000.0 * std::sin(0.1 * double(sample) + channel); };
    // Holds 16 entries whatever the model, matching the 16 values that onRead returns.
    m_impedances = QVector<double>(16, 5000.0);

    // A plausible factory calibration: gains close to 1, offsets of a few hundred counts.
    const int layout = model == Eeg21 ? 21 : 16;
    // Worked example for channel 0: b = 100 and a = 4·100 + 251658 = 252058, so a − 4b = 251658.
    // setCalibration then gives a gain of 0.0045 / VoltsPerCount / 251658 ≈ 1.0. Channel i adds
    // 300·i to a − 4b, so its gain is slightly below 1.
    QVector<int> b(layout), a(layout);
    for (int i = 0; i < layout; ++i) {
        b[i] = 100 + 7 * i;
        a[i] = 4 * b[i] + 251658 + 300 * i;
    }
    setCalibration(0.0045f, b, a);

    // Created through the time source, so streaming follows whichever clock was passed in,
    // including a manual one.
    m_timer = time->createTimer(QStringLiteral("sim belt"), this);
    connect(m_timer, &BleTimer::timeout, this, &SimBelt::tick);
}

QByteArray SimBelt::calibrationRecord(Model model, float v, const QVector<int>& b, const QVector<int>& a,
                                      uint8_t d, const QVector<uint8_t>& e)
{
    const bool wide = model == Eeg21;
    const int channels = wide ? 21 : 16;
    const int dAt = wide ? 220 : 168;
    // The record starts zero-filled, so bytes 0..3 and the gap between the last a value and d stay
    // 0. For 16 channels the record is 185 bytes: b at 8..39, a at 40..87, d at 168 and e at
    // 169..184.
    QByteArray record(dAt + 1 + channels, '\0');
    uint32_t bits = 0;
    // memcpy copies the float's bit pattern, which is then stored little-endian at bytes 4..7.
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 4; ++k)
        record[4 + k] = char(bits >> (8 * k));
    for (int i = 0; i < channels; ++i) {
        // value() gives 0 for a missing baseline or full-scale entry and 1 for a missing divisor,
        // so short vectors still fill the whole layout.
        const int bi = b.value(i);
        record[8 + 2 * i] = char(bi & 0xFF);
        record[9 + 2 * i] = char((bi >> 8) & 0xFF);
        const uint32_t ai = uint32_t(a.value(i)) & 0xFFFFFFu;
        const int at = 8 + 2 * channels + 3 * i;
        record[at] = char(ai >> 16);
        record[at + 1] = char(ai >> 8);
        record[at + 2] = char(ai);
        record[dAt + 1 + i] = char(e.value(i, 1));
    }
    record[dAt] = char(d);
    return record;
}

// Derives the per-channel transform that rawCount inverts: the offset is 4b counts and the gain is
// v / VoltsPerCount / (a − 4b). The channel count follows b, and a must be at least as long. The
// record is rebuilt with d = 50 and every divisor set to 100.
void SimBelt::setCalibration(float v, const QVector<int>& b, const QVector<int>& a)
{
    const int channels = b.size();
    m_gain.resize(channels);
    m_offset.resize(channels);
    for (int i = 0; i < channels; ++i) {
        m_offset[i] = 4.0 * b[i];
        m_gain[i] = double(v) / VoltsPerCount / (double(a[i]) - 4.0 * b[i]);
    }
    m_calibrationRecord = calibrationRecord(m_model, v, b, a, 50, QVector<uint8_t>(channels, 100));
}

int SimBelt::wireChannels() const
{
    switch (m_model) {
    case Eeg21: return 21;
    case OneChannel: return 2;
    case EmgSensor: return 1;
    default: return 16;
    }
}

// Sets per sample notification: 32 for EMG, 4 for up to 16 wire channels, and 3 for 21.
int SimBelt::setsPerPacket() const
{
    return m_model == EmgSensor ? 32 : wireChannels() <= 16 ? 4 : 3;
}

int SimBelt::rate() const
{
    static const int rates[] = {125, 250, 500, 1000};
    // The rate code is clamped to 0..3, and the EMG sensor always runs at 1000 Hz.
    return m_model == EmgSensor ? 1000 : rates[qBound(0, m_rateCode, 3)];
}

SimPeripheral::WriteResult SimBelt::onWrite(const QBluetoothUuid& characteristic, const QByteArray& value)
{
    // Only the command characteristic is writable. Writes to anything else are refused without
    // counting as a rejected command.
    if (characteristic != CinchwaveDevice::commandUuid())
        return {false, false};
    // The LED colour is the one command sent as is: 00 r g b.
    if (value.size() == 4 && value[0] == 0) {
        m_leds.append({m_time->now(), uint8_t(value[1]), uint8_t(value[2]), uint8_t(value[3])});
        return {true, true};
    }
    // The signature is checked on the narrowed bytes: the last SignatureSize bytes must equal
    // signData of everything before them, under the key for the model's type.
    const QByteArray plain = CinchwaveSigner::narrow(value);
    const int signatureSize = CinchwaveSigner::SignatureSize;
    const CinchwaveType type = m_model == EmgSensor ? CinchwaveEMG : CinchwaveEEG;
    // A write no longer than the signature, or a model with no key, counts as rejected.
    if (plain.size() <= signatureSize || !m_keys.hasKey(type)) {
        ++m_rejected;
        return {false, false};
    }
    const QByteArray message = plain.left(plain.size() - signatureSize);
    // Both a bad signature and a correctly signed but unparsable command count as rejected. Only
    // accepted messages are logged, with the signature stripped.
    if (plain.right(signatureSize) != CinchwaveSigner::signData(message, m_keys.key(type)) ||
        !handleCommand(message)) {
        ++m_rejected;
        return {false, false};
    }
    m_commands.append(message);
    return {true, true};
}

// Checks commands by length and fixed bytes. A single 02 stops everything. 01 00 with the model's
// length starts streaming. On the EEG models, 01 01 with 18 bytes enters impedance mode. The EMG
// sensor accepts only a 9-byte 01 00 start.
bool SimBelt::handleCommand(const QByteArray& m)
{
    auto at = [&m](int i) { return int(uint8_t(m.at(i))); };
    if (m.size() == 1 && at(0) == 0x02) {
        m_streaming = false;
        m_impedanceMode = false;
        m_timer->stop();
        return true;
    }
    if (m.isEmpty() || at(0) != 0x01 || m.size() < 2)
        return false;
    if (m_model == EmgSensor) {
        if (m.size() != 9 || at(1) != 0)
            return false;
    } else if (at(1) == 0x01) {
        if (m.size() != 18)
            return false;
        m_streaming = false;
        m_impedanceMode = true;
        m_timer->stop();
        return true;
    } else {
        // An Eeg21 start is 15 bytes and the other EEG starts are 18. Byte 3 is the rate code and
        // must be 0..3.
        const int expected = m_model == Eeg21 ? 15 : 18;
        if (m.size() != expected || at(1) != 0 || at(3) > 3)
            return false;
        // Bytes 5 and 6 must hold the fixed values expected for this model.
        if (m_model == OneChannel && (at(5) != 0x03 || at(6) != 0x00))
            return false;
        if (m_model == Eeg16 && (at(5) != 0xFF || at(6) != 0xFF))
            return false;
        m_rateCode = at(3);
    }
    // Every start resets the stream origin and the counters, so sample numbering restarts at 0
    // from the current time.
    m_impedanceMode = false;
    m_streaming = true;
    m_streamStart = m_time->now();
    m_produced = 0;
    m_motionProduced = 0;
    m_timer->start(TickMs);
    return true;
}

QByteArray SimBelt::onRead(const QBluetoothUuid& characteristic, bool* ok)
{
    *ok = true;
    // Calibration is readable only on the EEG models. The impedance read works in any mode and is
    // counted.
    if (characteristic == CinchwaveDevice::calibrationUuid() && m_model != EmgSensor)
        return m_calibrationRecord;
    if (characteristic == CinchwaveDevice::impedanceUuid()) {
        ++m_impedanceReads;
        QByteArray out;
        for (int i = 0; i < 16; ++i) {
            // Channels missing from m_impedances read as -1 and are sent as FFFFFFFF. Each value
            // is four bytes little-endian, 64 bytes in all.
            const double ohms = m_impedances.value(i, -1.0);
            const uint32_t u =
                ohms < 0 ? 0xFFFFFFFFu
                         : uint32_t(std::llround((ohms + 23703.325309687512) / 0.020457980851329924));
            for (int k = 0; k < 4; ++k)
                out.append(char(u >> (8 * k)));
        }
        return out;
    }
    *ok = false;
    return {};
}

void SimBelt::onConnectionChanged(bool connected)
{
    // Losing the link ends streaming and impedance mode, just as a stop command does.
    if (!connected) {
        m_streaming = false;
        m_impedanceMode = false;
        m_timer->stop();
    }
}

void SimBelt::tick()
{
    // With manual streaming, packets go out only through sendPackets.
    if (!m_streaming || m_manual)
        return;
    const qint64 elapsed = m_time->now() - m_streamStart;
    // Worked example at 250 Hz with 16 channels: after 100 ms, due = 25. The loop sends 6 packets
    // of 4 sets, which is 24 sets, and the remaining set waits for a later tick.
    const qint64 due = elapsed * rate() / 1000;
    while (due - m_produced >= setsPerPacket())
        sendPackets(1);
    if (m_model == EmgSensor) {
        // At 100 sets per second, one motion packet of 8 sets goes out every 80 ms.
        const qint64 motionDue = elapsed * MotionRate / 1000;
        while (motionDue - m_motionProduced >= MotionSetsPerPacket)
            sendMotionPacket();
    }
}

// Ignores the streaming state and the clock, and sends exactly the given number of packets.
void SimBelt::sendPackets(int packets)
{
    for (int i = 0; i < packets; ++i) {
        if (m_model == EmgSensor)
            sendEmgPacket();
        else
            sendEegPacket();
    }
}

// Inverts the device conversion: microvolts are divided by CountsToMicrovolts × gain, the offset
// is added, and the result is rounded and clamped to the signed 24-bit range.
int SimBelt::rawCount(int channel, qint64 sample) const
{
    const double uv = m_signal(channel, sample);
    const double raw = uv / (CountsToMicrovolts * gain(channel)) + offset(channel);
    return clampInt(std::llround(raw), -8388608, 8388607);
}

void SimBelt::sendEegPacket()
{
    const int d = wireChannels();
    const int k = setsPerPacket();
    QByteArray packet;
    QVector<int> previous(d);
    // The first set carries absolute 24-bit values for every channel. Each later set carries an
    // 8-byte bitmap of 2-bit codes per channel, followed by that set's values, with deltas taken
    // against the previous set.
    for (int set = 0; set < k; ++set) {
        const qint64 n = m_produced + set;
        QVector<int> raw(d);
        for (int c = 0; c < d; ++c)
            raw[c] = rawCount(c, n);
        if (set == 0) {
            for (int c = 0; c < d; ++c)
                append24(packet, raw[c]);
        } else {
            // Pick the shortest code that carries each value.
            uint64_t bitmap = 0;
            QByteArray values;
            for (int c = 0; c < d; ++c) {
                const int delta = raw[c] - previous[c];
                int code;
                // A raw value of zero is coded 3 and sent as four zero bytes, whatever its delta.
                // Otherwise a delta of 40 gets code 0 and one byte, 200 gets code 1 and two bytes,
                // and 40000 gets code 2 and the absolute 24-bit value.
                if (raw[c] == 0)
                    code = 3;
                else if (delta >= -128 && delta <= 127)
                    code = 0;
                else if (delta >= -32768 && delta <= 32767)
                    code = 1;
                else
                    code = 2;
                // 2 bits per channel, so 21 channels use 42 of the 64 bits.
                bitmap |= uint64_t(code) << (2 * c);
                switch (code) {
                case 0: values.append(char(delta)); break;
                case 1: appendLe16(values, delta); break;
                case 2: append24(values, raw[c]); break;
                default: values.append(QByteArray(4, '\0')); break;
                }
            }
            for (int b = 0; b < 8; ++b)
                packet.append(char(bitmap >> (8 * b)));
            packet += values;
        }
        previous = raw;
    }
    m_produced += k;
    notify(CinchwaveDevice::sampleUuid(), packet);
}

void SimBelt::sendEmgPacket()
{
    QByteArray packet;
    // The uint16_t counter wraps to 0 after 65535.
    appendLe16(packet, m_counter++);
    uint32_t bitmap = 0;
    QByteArray values;
    // The first sample is a delta from 0, so a first value outside −128..127 goes out in full with
    // its bitmap bit set.
    int previous = 0;
    for (int i = 0; i < 32; ++i) {
        const int raw = clampInt(std::llround(m_signal(0, m_produced + i) / EmgScale), -32768, 32767);
        const int delta = raw - previous;
        if (delta >= -128 && delta <= 127) {
            values.append(char(delta));
        } else {
            // A set bit marks a full little-endian 16-bit value; a clear bit marks a one-byte
            // delta.
            bitmap |= 1u << i;
            appendLe16(values, raw);
        }
        previous = raw;
    }
    for (int b = 0; b < 4; ++b)
        packet.append(char(bitmap >> (8 * b)));
    packet += values;
    m_produced += 32;
    notify(CinchwaveDevice::sampleUuid(), packet);
}

void SimBelt::sendMotionPacket()
{
    QByteArray packet;
    appendLe16(packet, m_motionCounter++);
    // previous restarts at 0 in every packet, so the first set's deltas are taken against zero.
    int previous[3] = {0, 0, 0};
    for (int set = 0; set < MotionSetsPerPacket; ++set) {
        int raw[3];
        uint8_t bitmap = 0;
        for (int c = 0; c < 3; ++c) {
            raw[c] = clampInt(std::llround(m_motion(c, m_motionProduced + set) / MotionScale), -32768, 32767);
            const int delta = raw[c] - previous[c];
            if (delta < -128 || delta > 127)
                bitmap |= uint8_t(1u << (c + 1));
        }
        packet.append(char(bitmap));
        for (int c = 0; c < 3; ++c) {
            if (bitmap & (1u << (c + 1)))
                appendLe16(packet, raw[c]);
            else
                packet.append(char(raw[c] - previous[c]));
            previous[c] = raw[c];
        }
    }
    m_motionProduced += MotionSetsPerPacket;
    notify(CinchwaveDevice::motionUuid(), packet);
}
