#pragma once

#include <QByteArray>

// The belt's command messages before signing, and its rate table.
class CinchwaveMessages
{
public:
    // 125 -> 0, 250 -> 1, 500 -> 2, 1000 -> 3; any other rate is taken as 250 Hz.
    static int rateCode(int rate);
    static int effectiveRate(int rate);

    // Streaming settings of the 16-channel and one-channel models (18 bytes).
    static QByteArray eegSettings(int rateCode, bool oneChannel);
    // Streaming settings of the 21-channel models (15 bytes).
    static QByteArray eeg21Settings(int rateCode);
    // Impedance measurement settings of every EEG model (18 bytes).
    static QByteArray impedanceSettings();
    // Settings of the EMG sensor (9 bytes).
    static QByteArray emgSettings();
    static QByteArray stop();
    // LED colour; the only message the belt takes unsigned.
    static QByteArray ledBytes(uint8_t r, uint8_t g, uint8_t b);
};
