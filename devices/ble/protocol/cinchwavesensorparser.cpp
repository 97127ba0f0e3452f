/*
 * Decodes the EMG sensor's sample and motion notifications and converts its 64-byte impedance read
 * into ohms. Reader gives bounds-checked byte and little-endian 16-bit access, so a short
 * delta-coded payload reads zeros past its end instead of overrunning. Each parser keeps a running
 * previous value per channel: a bitmap bit chooses between a fresh 16-bit value and a signed
 * one-byte delta added to it.
 */
#include "devices/ble/protocol/cinchwavesensorparser.h"

#include <cstdint>

namespace {
struct Reader
{
    const uint8_t* bytes;
    int size;
    // Any index outside 0..size-1 yields 0.
    uint8_t at(int i) const { return i >= 0 && i < size ? bytes[i] : 0; }
    int16_t le16(int i) const { return int16_t(uint16_t(at(i)) | uint16_t(at(i + 1)) << 8); }
};
} // namespace

QVector<QVector<float>> CinchwaveSensorParser::parseEmg(const QByteArray& bytes, int* counter)
{
    if (bytes.size() < 31)
        return {};
    const Reader r{reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())};
    // The counter is reported as an unsigned 16-bit value, 0..65535, and only when a pointer is
    // given.
    if (counter)
        *counter = uint16_t(r.le16(0));
    const uint32_t bitmap =
        uint32_t(r.at(2)) | uint32_t(r.at(3)) << 8 | uint32_t(r.at(4)) << 16 | uint32_t(r.at(5)) << 24;
    QVector<QVector<float>> block(1, QVector<float>(EmgSamples));
    int pos = 6;
    // Starting from 0 means a first sample coded as a delta is taken relative to zero.
    int32_t previous = 0;
    for (int i = 0; i < EmgSamples; ++i) {
        if (bitmap & (1u << i)) {
            previous = r.le16(pos);
            pos += 2;
        } else {
            previous += int8_t(r.at(pos));
            pos += 1;
        }
        block[0][i] = float(previous * EmgScale);
    }
    return block;
}

QVector<QVector<float>> CinchwaveSensorParser::parseMotion(const QByteArray& bytes, int* counter)
{
    // A short notification yields three empty channels, not an empty list, so callers still see x,
    // y and z.
    if (bytes.size() < 11)
        return QVector<QVector<float>>(3);
    const Reader r{reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())};
    if (counter)
        *counter = uint16_t(r.le16(0));
    QVector<QVector<float>> block(3, QVector<float>(MotionSets));
    int32_t previous[3] = {0, 0, 0};
    int pos = 2;
    for (int set = 0; set < MotionSets; ++set) {
        // Each motion set starts with its own bitmap byte, in which bits 1, 2 and 3 select a full
        // value for x, y and z.
        const uint8_t bitmap = r.at(pos++);
        for (int c = 0; c < 3; ++c) {
            if (bitmap & (1u << (c + 1))) {
                previous[c] = r.le16(pos);
                pos += 2;
            } else {
                previous[c] += int8_t(r.at(pos));
                pos += 1;
            }
            block[c][set] = float(previous[c] * MotionScale);
        }
    }
    // Only the last z is patched, copied from set 6.
    if (block[2][MotionSets - 1] == 0.0f)
        block[2][MotionSets - 1] = block[2][MotionSets - 2];
    return block;
}

QList<double> CinchwaveSensorParser::parseImpedance(const QByteArray& bytes)
{
    // The check is exact: 63 or 65 bytes give an empty list, so the 16 fixed-offset reads below
    // stay inside the buffer.
    if (bytes.size() != 64)
        return {};
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    QList<double> values;
    values.reserve(16);
    for (int i = 0; i < 16; ++i) {
        const uint32_t u = uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
                           uint32_t(b[4 * i + 3]) << 24;
        // Raw values from 4294967000 up map to -1.0; all others go through the linear conversion.
        values << (u < 4294967000u ? u * 0.020457980851329924 - 23703.325309687512 : -1.0);
    }
    return values;
}
