#pragma once

#include <QByteArray>
#include <QVector>

#include <optional>

// Per-channel calibration of a belt, read from its calibration characteristic after every start.
//
// The record holds a reference voltage, and per channel a baseline B, a full-scale reading A and
// a divisor E. offset = 4 B, gain = V / 1.7881394498431353e-8 / (A - 4 B). Records of the 16-channel
// layout (16- and one-channel models) and of the 21-channel layout differ in where the last fields
// lie. A record that is too short, or whose gain or offset is not finite in single precision or
// could turn a decodable sample into a float infinity (an absurd reference voltage), is refused as
// a whole: applying part of a corrupt record would scale some channels wrongly without anyone
// noticing, and one infinite sample would poison every filter after it.
class CinchwaveCalibration
{
public:
    // channels: 21 for the 21-channel layout, anything else means the 16-channel layout.
    static std::optional<CinchwaveCalibration> parse(const QByteArray& record, int channels);
    // Smallest record that holds every field of the layout.
    static int requiredSize(int channels);
    static int layoutChannels(int channels) { return channels == 21 ? 21 : 16; }

    QVector<double> gain;   // multiplies the offset-corrected value
    QVector<double> offset; // raw counts subtracted before scaling
    QVector<double> factor; // D / E[i] * 100; kept for display, the decoder does not use it
};
