#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// Parsers of the EMG sensor's two notifications: the EMG samples and the motion (x, y, z) data.
// Both are delta-coded; bytes beyond the end of a notification read as 0.
class CinchwaveSensorParser
{
public:
    static constexpr double EmgScale = 0.011447318226901655;
    static constexpr double MotionScale = 0.061036087586785685; // 4000 / 65535
    static constexpr int EmgSamples = 32;
    static constexpr int MotionSets = 8;

    // One channel of 32 samples; no channels for a notification shorter than 31 bytes.
    // Bytes 0-1: packet counter (first byte low); 2-5: bitmap (first byte low), bit i set means
    // sample i is a 16-bit value, clear means a signed byte added to the previous sample.
    static QVector<QVector<float>> parseEmg(const QByteArray& bytes, int* counter = nullptr);

    // Three channels (x, y, z) of 8 samples; three empty channels for fewer than 11 bytes.
    // When the last z is exactly 0 it repeats the z before it (the sensor pads its last set).
    static QVector<QVector<float>> parseMotion(const QByteArray& bytes, int* counter = nullptr);

    // Impedances of the 16 electrodes from a 64-byte read (32-bit values, first byte low), in
    // ohms; -1.0 for the no-contact code. Empty for a read of any other length.
    static QList<double> parseImpedance(const QByteArray& bytes);
};
