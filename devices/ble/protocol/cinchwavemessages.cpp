/*
 * Builds the belt command payloads and maps a requested sampling rate onto the four rates the
 * belts support.
 */
#include "devices/ble/protocol/cinchwavemessages.h"

namespace {
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}
} // namespace

int CinchwaveMessages::rateCode(int rate)
{
    // Unsupported rates fall to code 1: a request for 200 Hz gets code 1, which effectiveRate
    // turns into 250 Hz.
    switch (rate) {
    case 125: return 0;
    case 500: return 2;
    case 1000: return 3;
    default: return 1;
    }
}

int CinchwaveMessages::effectiveRate(int rate)
{
    // Indexed by the rate code, so this table must stay in the order rateCode assigns.
    static const int rates[] = {125, 250, 500, 1000};
    return rates[rateCode(rate)];
}

QByteArray CinchwaveMessages::eegSettings(int rateCode, bool oneChannel)
{
    // The one-channel form differs from the full form only in these two bytes.
    const int m1 = oneChannel ? 0x03 : 0xFF;
    const int m2 = oneChannel ? 0x00 : 0xFF;
    return bytes({0x01, 0x00, 0x00, rateCode, 0x00, m1, m2, 0x00, 0x02, 0x19, 0x00, 0x00, 0x00, 0x1E, 0x00,
                  0x00, 0x00, 0x02});
}

QByteArray CinchwaveMessages::eeg21Settings(int rateCode)
{
    return bytes(
        {0x01, 0x00, 0x00, rateCode, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02});
}

QByteArray CinchwaveMessages::impedanceSettings()
{
    return bytes({0x01, 0x01, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x02, 0x19, 0x00, 0x00, 0x00, 0x1E, 0x00,
                  0x00, 0x00, 0x02});
}

QByteArray CinchwaveMessages::emgSettings()
{
    return bytes({0x01, 0x00, 0x0A, 0x00, 0x1D, 0x00, 0x00, 0x02, 0x00});
}

QByteArray CinchwaveMessages::stop()
{
    return bytes({0x02});
}

QByteArray CinchwaveMessages::ledBytes(uint8_t r, uint8_t g, uint8_t b)
{
    return bytes({0x00, r, g, b});
}
