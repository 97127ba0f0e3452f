#include "devices/ble/protocol/cinchwavecalibration.h"

#include "devices/ble/protocol/cinchwavepacketdecoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {
constexpr double VoltsPerCount = 1.7881394498431353e-8;

// The largest |value - offset| a notification can decode to: a full 24-bit value in its first
// set, up to three 16-bit deltas added in the later ones, less an offset of up to 4 x 32768.
constexpr double MaxCountSpan = 8388608.0 + 3 * 32768.0 + 4 * 32768.0;

bool finiteInFloat(double x)
{
    return std::isfinite(x) && std::fabs(x) <= double(std::numeric_limits<float>::max());
}

// Samples are floats: a gain that is finite as a double may still turn them into infinity (an
// absurd reference voltage such as 3e38 does). Twice the span, because the 21-channel cap
// subtracts one calibrated sample from another.
bool usableCalibration(double gain, double offset)
{
    return finiteInFloat(gain) && finiteInFloat(offset) &&
           finiteInFloat(2.0 * MaxCountSpan * CinchwavePacketDecoder::CountsToMicrovolts * gain);
}

struct Layout
{
    int channels;
    int numeratorAt; // D
    int divisorsAt;  // E[0]
};

Layout layoutFor(int channels)
{
    return channels == 21 ? Layout{21, 220, 221} : Layout{16, 168, 169};
}
} // namespace

int CinchwaveCalibration::requiredSize(int channels)
{
    const Layout l = layoutFor(channels);
    return l.divisorsAt + l.channels;
}

std::optional<CinchwaveCalibration> CinchwaveCalibration::parse(const QByteArray& record, int channels)
{
    const Layout l = layoutFor(channels);
    if (record.size() < requiredSize(channels))
        return std::nullopt;
    const auto* b = reinterpret_cast<const uint8_t*>(record.constData());

    const uint32_t vBits = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    float v = 0.0f;
    std::memcpy(&v, &vBits, sizeof v);
    const double numerator = b[l.numeratorAt];

    CinchwaveCalibration cal;
    cal.gain.resize(l.channels);
    cal.offset.resize(l.channels);
    cal.factor.resize(l.channels);
    const int aAt = 8 + 2 * l.channels;
    for (int i = 0; i < l.channels; ++i) {
        const int16_t bi = int16_t(uint16_t(b[8 + 2 * i]) | uint16_t(b[9 + 2 * i]) << 8);
        const int ai = CinchwavePacketDecoder::read3BytesToInt(b, record.size(), aAt + 3 * i);
        const double span = double(ai) - 4.0 * bi;
        const double gain = double(v) / VoltsPerCount / span;
        if (!usableCalibration(gain, 4.0 * bi))
            return std::nullopt;
        cal.offset[i] = 4.0 * bi;
        cal.gain[i] = gain;
        const double e = b[l.divisorsAt + i];
        cal.factor[i] = e > 0 ? numerator / e * 100.0 : 0.0;
    }
    return cal;
}
